/*
 * Checks how the JSON file of service settings becomes a ServiceSettings and what the log says
 * when part of it is wrong. ParseServiceSettings takes the text and a file name to quote in its
 * messages; LoadServiceSettings takes a path. Both return settings even for bad input, with
 * defaults in place of what could not be used, so the log is where a mistake shows. The tests
 * therefore hand a capturing log to each call and compare the error lines word for word.
 */
#include "services/ServiceSettings.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "tests/support/TempDirectory.h"

namespace services {
namespace {

using testing_support::TempDirectory;
using testing_support::WriteBytes;

// A log that keeps its lines for the test instead of echoing them to stderr. Capture starts in the
// constructor, so it has to exist before the first settings call.
struct QuietLog {
  QuietLog() {
    log.SetEchoToStderr(false);
    log.StartCapture();
  }
  std::vector<std::string> Errors() const { return log.CapturedTexts(engine::LogLevel::Error); }
  engine::Log log;
};

TEST(ServiceSettings, ReadsEverySectionOfTheFile) {
  QuietLog q;
  const ServiceSettings s = ParseServiceSettings(R"({
    "ads": {"fillRate": 0.25, "loadSeconds": 0.5, "retrySeconds": 3, "videoSeconds": 12, "skipAfterSeconds": 4, "result": "skipped"},
    "analytics": {"enabled": false, "file": "/tmp/a.jsonl", "endpoint": "http://127.0.0.1:9/e", "postTimeoutSeconds": 1.5},
    "remoteSettings": {"source": "http://127.0.0.1:9/r.json", "refreshSeconds": 60, "timeoutSeconds": 2},
    "desktop": {"urlHandler": "my-open", "supportMail": "a@b.example", "storePagePrefix": "https://s.example/?id=",
                "applicationId": "org.example.x", "newsPage": "https://n.example/news"}})",
                                                 "services.json", q.log);
  // An unknown key or section would leave a line here, so this also shows that the names in the
  // text are the ones the parser knows.
  EXPECT_TRUE(q.Errors().empty());
  EXPECT_FLOAT_EQ(s.ads.fillRate, 0.25f);
  EXPECT_FLOAT_EQ(s.ads.loadSeconds, 0.5f);
  EXPECT_FLOAT_EQ(s.ads.retrySeconds, 3.0f);
  EXPECT_FLOAT_EQ(s.ads.videoSeconds, 12.0f);
  EXPECT_FLOAT_EQ(s.ads.skipAfterSeconds, 4.0f);
  EXPECT_EQ(s.ads.result, HouseAdResult::Skipped);
  // The default is true, as the next test shows, so false must have come from the file.
  EXPECT_FALSE(s.analytics.enabled);
  EXPECT_EQ(s.analytics.file, "/tmp/a.jsonl");
  EXPECT_EQ(s.analytics.endpoint, "http://127.0.0.1:9/e");
  EXPECT_FLOAT_EQ(s.analytics.postTimeoutSeconds, 1.5f);
  EXPECT_EQ(s.remoteSettings.source, "http://127.0.0.1:9/r.json");
  EXPECT_FLOAT_EQ(s.remoteSettings.refreshSeconds, 60.0f);
  EXPECT_FLOAT_EQ(s.remoteSettings.timeoutSeconds, 2.0f);
  EXPECT_EQ(s.desktop.urlHandler, "my-open");
  EXPECT_EQ(s.desktop.supportMail, "a@b.example");
  EXPECT_EQ(s.desktop.storePagePrefix, "https://s.example/?id=");
  EXPECT_EQ(s.desktop.applicationId, "org.example.x");
  EXPECT_EQ(s.desktop.newsPage, "https://n.example/news");
}

TEST(ServiceSettings, ABadKeyKeepsItsDefaultWithALineOfItsOwn) {
  QuietLog q;
  const ServiceSettings s = ParseServiceSettings(R"({
    "ads": {"fillRate": 2, "loadSeconds": "soon", "result": "maybe", "videoSeconds": 8, "colour": "red"},
    "analytics": {"enabled": 1},
    "desktop": [],
    "shop": {}})",
                                                 "services.json", q.log);
  const ServiceSettings defaults;
  EXPECT_FLOAT_EQ(s.ads.fillRate, defaults.ads.fillRate);
  EXPECT_FLOAT_EQ(s.ads.loadSeconds, defaults.ads.loadSeconds);
  EXPECT_EQ(s.ads.result, defaults.ads.result);
  // A valid key is still taken when its neighbours in the same section are bad.
  EXPECT_FLOAT_EQ(s.ads.videoSeconds, 8.0f);
  EXPECT_TRUE(s.analytics.enabled);
  EXPECT_EQ(s.desktop.urlHandler, defaults.desktop.urlHandler);
  // The order counts: the unknown section comes first, then the sections in turn, with the unknown
  // key of "ads" ahead of its bad values.
  EXPECT_EQ(q.Errors(), (std::vector<std::string>{
                            "service settings: services.json: \"shop\" is not a section of the game; it is left out",
                            "service settings: services.json: \"ads.colour\" is not a setting of the game; its default stays",
                            "service settings: services.json: \"ads.fillRate\" is outside 0 to 1; its default stays",
                            "service settings: services.json: \"ads.loadSeconds\" is not a number; its default stays",
                            "service settings: services.json: \"ads.result\" is not one of \"player\", \"finished\", "
                            "\"skipped\", \"failed\"; its default stays",
                            "service settings: services.json: \"analytics.enabled\" is not true or false; its default stays",
                            "service settings: services.json: \"desktop\" is not an object; its defaults stay",
                        }));
}

TEST(ServiceSettings, AMissingFileIsQuietAndAnUnreadableOneSaysSoOnce) {
  TempDirectory dir;
  QuietLog q;
  LoadServiceSettings(dir / "services.json", q.log);
  // Looks at lines of every level, not just errors: a missing file is a normal case.
  EXPECT_TRUE(q.log.CapturedLines().empty());

  WriteBytes(dir / "services.json", "{\"ads\": ");
  const ServiceSettings s = LoadServiceSettings(dir / "services.json", q.log);
  EXPECT_FLOAT_EQ(s.ads.fillRate, 1.0f);
  // The directory itself is passed as the file. It exists but cannot be read, which gives the
  // system's own reason in the message.
  LoadServiceSettings(dir.Path(), q.log);
  const std::string file = (dir / "services.json").string();
  // The log is not cleared between calls, so this also proves one line per failed load, in call
  // order.
  EXPECT_EQ(q.Errors(), (std::vector<std::string>{
                            "service settings: " + file + " is not a JSON object; the defaults stay",
                            "service settings: cannot read " + dir.Path().string() + " (Is a directory); the defaults stay",
                        }));
}

}  // namespace
}  // namespace services
