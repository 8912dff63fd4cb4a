/*
 * Checks how DesktopSystem passes URLs to an external handler program, which it refuses, and how
 * it reports failures. A small script from UrlHandlerStandIn takes the handler's place and records
 * its arguments, so a test can compare what arrived with what was sent. Starting a handler and
 * learning its result are separate steps: OpenUrl returns once the program is started, and the
 * exit code is known after a later frame or WaitForHandlers.
 */
#include "services/system/DesktopSystem.h"

#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "tests/support/TempDirectory.h"
#include "tests/support/UrlHandlerStandIn.h"

namespace services {
namespace {

using testing_support::TempDirectory;
using testing_support::UrlHandlerStandIn;

// Captures the log before the service is built and leaves its ownership to the runtime, so
// `desktop` must not be used once the rig is gone.
struct DesktopRig {
  explicit DesktopRig(std::string handler) {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    DesktopSettings settings;
    settings.urlHandler = std::move(handler);
    auto owned = std::make_unique<DesktopSystem>(runtime.log(), settings);
    desktop = owned.get();
    runtime.AddService(std::move(owned));
  }
  std::vector<std::string> Errors() { return runtime.log().CapturedTexts(engine::LogLevel::Error); }

  engine::Runtime runtime;
  DesktopSystem* desktop = nullptr;  // owned by the runtime
};

TEST(DesktopSystem, HandsEveryUrlToTheHandlerAsOneArgumentWithoutAShell) {
  TempDirectory dir;
  UrlHandlerStandIn handler(dir);
  DesktopRig rig(handler.Program().string());
  // This file is not created by the test itself. It would appear if a shell ran one of the `touch`
  // commands or followed the `>` in the URLs below.
  const std::string canary = (dir / "canary").string();
  const std::vector<std::string> urls = {
      "https://example.org/page?a=1&b=2",
      "mailto:support@brambleroot.example?subject=Hello%20there&body=Hi",
      "https://example.org/;touch " + canary + ";",
      "https://example.org/$(touch " + canary + ")`touch " + canary + "`",
      "https://example.org/'quoted' \"double\" | > " + canary + " *",
  };
  for (const std::string& url : urls) EXPECT_TRUE(rig.desktop->OpenUrl(url));
  // Handlers that have already exited still count until they are reaped. No frame is stepped in
  // between, so the count is exact however fast the scripts run.
  EXPECT_EQ(rig.desktop->RunningHandlers(), urls.size());
  rig.desktop->WaitForHandlers(30.0);
  EXPECT_EQ(rig.desktop->RunningHandlers(), 0u);
  // Each handler ran once with exactly its URL; the order of their writes
  // is theirs.
  std::vector<std::string> got = handler.Arguments();
  std::vector<std::string> expected = urls;
  std::sort(got.begin(), got.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(std::filesystem::exists(canary));
  EXPECT_TRUE(rig.Errors().empty());
}

TEST(DesktopSystem, RefusesWhatIsNoUrlAndWhatTheHandlerWouldTakeForAnOption) {
  TempDirectory dir;
  UrlHandlerStandIn handler(dir);
  DesktopRig rig(handler.Program().string());
  struct Case {
    std::string url;
    const char* why;
  };
  // A scheme begins with a letter, so "1http" is none. The last URL needs its explicit length: 20
  // characters up to the slash plus the NUL make 21, while a plain literal would end before the
  // NUL and pass as a normal URL.
  const Case cases[] = {
      {"", "it is empty"},
      {"--help", "it does not start with a scheme"},
      {"-x https://example.org", "it does not start with a scheme"},
      {"example.org/page", "it does not start with a scheme"},
      {"1http://example.org", "it does not start with a scheme"},
      {"https://example.org/\nsecond line", "it holds a control character"},
      {std::string("https://example.org/\0x", 21), "it holds a control character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Cleared for each case, so the count of one below belongs to this URL alone.
    rig.runtime.log().ClearCaptured();
    EXPECT_FALSE(rig.desktop->OpenUrl(c.url));
    ASSERT_EQ(rig.Errors().size(), 1u);
    // The search text begins with the quote that closes the URL, so the reason has to follow it
    // directly.
    EXPECT_NE(rig.Errors()[0].find(std::string("\": ") + c.why), std::string::npos) << rig.Errors()[0];
  }
  EXPECT_EQ(rig.desktop->RunningHandlers(), 0u);
  // A script that has not run leaves no record file, and ReadBytes gives an empty string for a
  // missing file.
  EXPECT_TRUE(handler.Arguments().empty());
}

TEST(DesktopSystem, SaysWhenTheHandlerIsMissingOrFails) {
  DesktopRig missing("gravitag-no-such-url-handler");
  // A program that cannot be started is known at once: OpenUrl returns false and the error is
  // logged without a frame being stepped.
  EXPECT_FALSE(missing.desktop->OpenUrl("https://example.org/"));
  EXPECT_EQ(missing.Errors(), std::vector<std::string>{"open url: cannot start gravitag-no-such-url-handler for "
                                                       "https://example.org/ (No such file or directory)"});

  TempDirectory dir;
  UrlHandlerStandIn failing(dir, 4);
  DesktopRig rig(failing.Program().string());
  // True here means that the handler was started, not that it succeeded; its exit code 4 shows up
  // later.
  EXPECT_TRUE(rig.desktop->OpenUrl("https://example.org/"));
  // The failure is learnt when the handler is reaped, at a frame's start.
  const bool reaped = rig.runtime.StepUntil([&] { return rig.desktop->RunningHandlers() == 0; }, 1e6f, 0.02f);
  ASSERT_TRUE(reaped);
  EXPECT_EQ(rig.Errors(), std::vector<std::string>{"open url: " + failing.Program().string() +
                                                   " could not open https://example.org/ (it exited with 4)"});
}

TEST(DesktopSystem, ReportsTheSettingsAndThePlatform) {
  // No runtime is needed, as the service takes just a log and its settings. The log is declared
  // first, so it outlives the service.
  engine::Log log;
  DesktopSettings settings;
  settings.supportMail = "help@example.org";
  settings.storePagePrefix = "https://store.example/details?id=";
  settings.applicationId = "org.example.gravitag";
  DesktopSystem desktop(log, settings);
  EXPECT_EQ(desktop.SupportMailAddress(), "help@example.org");
  EXPECT_EQ(desktop.StorePagePrefix(), "https://store.example/details?id=");
  EXPECT_EQ(desktop.ApplicationIdentifier(), "org.example.gravitag");
  EXPECT_EQ(desktop.CurrentPlatform(), Platform::Linux);
}

}  // namespace
}  // namespace services
