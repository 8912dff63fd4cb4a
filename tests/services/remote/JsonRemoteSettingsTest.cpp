/*
 * Drives JsonRemoteSettings from the outside: a JSON document goes in through a temporary file or
 * a local HTTP server, and typed reads, listener calls and captured error lines are compared. Each
 * test builds a RemoteRig, which hands the service to an engine Runtime; the service reads its
 * source once frames are stepped. A frame is 0.02 s of game time, so refresh intervals are tested
 * by counting frames.
 */
#include "services/remote/JsonRemoteSettings.h"

#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "tests/support/TempDirectory.h"
#include "tests/support/TestHttpServer.h"

namespace services {
namespace {

using testing_support::ReceivedRequest;
using testing_support::TempDirectory;
using testing_support::TestHttpServer;
using testing_support::WriteBytes;

constexpr float kFrame = 0.02f;

// The runtime takes ownership, so `remote` is valid as long as `runtime` lives. Capturing starts
// before the service is built, so lines from its constructor would count too. The listener holds
// `this`, so a rig has to stay where it was built.
struct RemoteRig {
  explicit RemoteRig(RemoteSettingsSource source) {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    auto owned = std::make_unique<JsonRemoteSettings>(runtime.log(), std::move(source));
    remote = owned.get();
    runtime.AddService(std::move(owned));
    remote->Subscribe([this] { ++updates; });
  }
  std::vector<std::string> Errors() { return runtime.log().CapturedTexts(engine::LogLevel::Error); }

  engine::Runtime runtime;
  JsonRemoteSettings* remote = nullptr;  // owned by the runtime
  int updates = 0;
};

TEST(JsonRemoteSettings, ReadsAFileAtTheFirstFrameAndTellsItsListeners) {
  TempDirectory dir;
  WriteBytes(dir / "remote.json", R"({"OnlineModeActive": true, "Count": 7, "Rate": 0.5, "Name": "spring", "Big": 1e12})");
  RemoteRig rig({(dir / "remote.json").string()});
  EXPECT_FALSE(rig.remote->GetBool("OnlineModeActive", false));
  EXPECT_FALSE(rig.remote->HasArrived());
  rig.runtime.Step(kFrame);
  EXPECT_EQ(rig.updates, 1);
  EXPECT_TRUE(rig.remote->HasArrived());
  ASSERT_EQ(rig.runtime.FindService<RemoteSettings>(), rig.remote);
  struct Case {
    const char* key;
    bool b;
    int i;
    float f;
    const char* s;
  };
  // Each read of another type, or of a missing key, gives its default
  // (true, -1, -1, "none").
  const Case cases[] = {
      {"OnlineModeActive", true, -1, -1.0f, "none"}, {"Count", true, 7, 7.0f, "none"},   {"Rate", true, -1, 0.5f, "none"},
      {"Name", true, -1, -1.0f, "spring"},           {"Big", true, -1, 1e12f, "none"},   {"Missing", true, -1, -1.0f, "none"},
  };
  // Count is a whole number and reads as int and as float. Rate has a fraction and gives the int
  // default; Big, 1e12, is past the range of a 32-bit int but reads as a float.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(rig.remote->GetBool(c.key, true), c.b);
    EXPECT_EQ(rig.remote->GetInt(c.key, -1), c.i);
    EXPECT_FLOAT_EQ(rig.remote->GetFloat(c.key, -1.0f), c.f);
    EXPECT_EQ(rig.remote->GetString(c.key, "none"), c.s);
  }
  // No refresh interval was given, so more frames bring no second read.
  rig.runtime.StepFrames(10, kFrame);
  EXPECT_EQ(rig.updates, 1);
  EXPECT_EQ(rig.remote->ReadCount(), 1);
  EXPECT_TRUE(rig.Errors().empty());
}

TEST(JsonRemoteSettings, ASourceThatCannotBeReadKeepsTheDefaultsWithOneErrorLine) {
  TempDirectory dir;
  WriteBytes(dir / "list.json", "[true]");
  WriteBytes(dir / "broken.json", R"({"OnlineModeActive": tru)");
  // One byte over the limit. The expected reason is the size, not the missing object, and it
  // spells out the limit as 262144, so changing the constant means changing that text.
  WriteBytes(dir / "huge.json", std::string(JsonRemoteSettings::kMaxDocumentBytes + 1, ' '));
  struct Case {
    std::string source;
    std::string error;
  };
  const Case cases[] = {
      {(dir / "missing.json").string(), "cannot read " + (dir / "missing.json").string() + " (No such file or directory); the defaults stay"},
      {(dir / "list.json").string(), "cannot read " + (dir / "list.json").string() + " (it holds no JSON object); the defaults stay"},
      {(dir / "broken.json").string(), "cannot read " + (dir / "broken.json").string() + " (it holds no JSON object); the defaults stay"},
      {(dir / "huge.json").string(), "cannot read " + (dir / "huge.json").string() + " (it is larger than 262144 bytes); the defaults stay"},
      {"https://settings.example/game.json", "https://settings.example/game.json cannot be used (only plain http:// addresses are supported); the defaults stay"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // The refresh interval is 0.5 s, so the 100 frames span several of them, yet exactly one error
    // line is expected.
    RemoteRig rig({c.source, 0.5f});
    rig.runtime.StepFrames(100, kFrame);  // two seconds: the refresh fails again, quietly
    EXPECT_EQ(rig.Errors(), std::vector<std::string>{"remote settings: " + c.error});
    EXPECT_EQ(rig.updates, 0);
    EXPECT_TRUE(rig.remote->GetBool("OnlineModeActive", true));
  }
}

TEST(JsonRemoteSettings, RefreshesAndKeepsWhatItHadWhenARefreshFails) {
  TempDirectory dir;
  WriteBytes(dir / "remote.json", R"({"OnlineModeActive": false})");
  RemoteRig rig({(dir / "remote.json").string(), 1.0f});
  rig.runtime.Step(kFrame);
  EXPECT_FALSE(rig.remote->GetBool("OnlineModeActive", true));
  WriteBytes(dir / "remote.json", R"({"OnlineModeActive": true})");
  // The first read came in frame 1. After 49 more frames 0.98 s have passed since, short of the 1
  // s interval, so the new content is not seen yet; two more make 1.02 s and it is. The spare
  // frame on each side keeps float rounding from deciding the result.
  rig.runtime.StepFrames(49, kFrame);
  EXPECT_EQ(rig.updates, 1);
  rig.runtime.StepFrames(2, kFrame);
  EXPECT_EQ(rig.updates, 2);
  EXPECT_TRUE(rig.remote->GetBool("OnlineModeActive", false));
  WriteBytes(dir / "remote.json", "garbage");
  // Another 1.02 s, enough for one more read. It fails, so no listener is called, and the error
  // line ends differently from that of a service still on its defaults.
  rig.runtime.StepFrames(51, kFrame);
  EXPECT_EQ(rig.updates, 2);
  EXPECT_TRUE(rig.remote->GetBool("OnlineModeActive", false));
  EXPECT_EQ(rig.Errors(), std::vector<std::string>{"remote settings: cannot read " + (dir / "remote.json").string() +
                                                   " (it holds no JSON object); the settings read before stay"});
}

TEST(JsonRemoteSettings, AListenerThatComesLateHearsOfSettingsThatAlreadyArrived) {
  TempDirectory dir;
  WriteBytes(dir / "remote.json", R"({"OnlineModeActive": true})");
  RemoteRig rig({(dir / "remote.json").string()});
  rig.runtime.StepFrames(5, kFrame);
  int late = 0;
  // Subscribe does not call back at once, even though settings are there; the call comes in the
  // next frame, and just once. The first listener is not told again.
  const RemoteSettings::Subscription id = rig.remote->Subscribe([&] { ++late; });
  EXPECT_EQ(late, 0);
  rig.runtime.Step(kFrame);
  EXPECT_EQ(late, 1);
  rig.runtime.StepFrames(5, kFrame);
  EXPECT_EQ(late, 1);
  rig.remote->Unsubscribe(id);
  EXPECT_EQ(rig.updates, 1);
}

TEST(JsonRemoteSettings, FetchesAUrlInTheBackgroundAndDeliversOnTheMainThread) {
  // The server is declared before the rig, so it is still running while the rig is destroyed.
  TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::Response(200, R"({"OnlineModeActive": true})"); });
  RemoteRig rig({server.Url("/remote-settings.json")});
  // Real time passes while the fetch runs on its own thread.
  ASSERT_TRUE(rig.runtime.StepUntil([&] { return rig.updates > 0; }, 3000.0f, kFrame));
  EXPECT_TRUE(rig.remote->GetBool("OnlineModeActive", false));
  // The server records a request before it answers, so once the update has come this entry exists.
  EXPECT_EQ(server.Requests().at(0).target, "/remote-settings.json");

  TestHttpServer missing([](const ReceivedRequest&) { return TestHttpServer::Response(404, "no"); });
  RemoteRig gone({missing.Url("/remote-settings.json")});
  // A failed fetch calls no listener, so the wait is on ReadCount(), which counts failed reads
  // too.
  ASSERT_TRUE(gone.runtime.StepUntil([&] { return gone.remote->ReadCount() > 0; }, 3000.0f, kFrame));
  EXPECT_EQ(gone.Errors(), std::vector<std::string>{"remote settings: cannot read " + missing.Url("/remote-settings.json") +
                                                    " (status 404); the defaults stay"});
}

TEST(JsonRemoteSettings, WithNoSourceEverythingKeepsItsDefaultQuietly) {
  // Having no source is not an error: the whole captured log has to be empty, not just its error
  // lines.
  RemoteRig rig({});
  rig.runtime.StepFrames(10, kFrame);
  EXPECT_FALSE(rig.remote->HasArrived());
  EXPECT_TRUE(rig.remote->GetBool("OnlineModeActive", true));
  EXPECT_TRUE(rig.runtime.log().CapturedLines().empty());
}

}  // namespace
}  // namespace services
