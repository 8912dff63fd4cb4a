#include "services/analytics/JsonLinesAnalytics.h"

#include <gtest/gtest.h>

#include <chrono>

#include "engine/Runtime.h"
#include "services/analytics/AnalyticsFile.h"
#include "services/analytics/HttpLinePoster.h"
#include "tests/support/TempDirectory.h"
#include "tests/support/TestHttpServer.h"

namespace services {
namespace {

using testing_support::ReadBytes;
using testing_support::ReceivedRequest;
using testing_support::TempDirectory;
using testing_support::TestHttpServer;
using testing_support::WriteBytes;

struct AnalyticsRig {
  explicit AnalyticsRig(const TempDirectory& dir, std::string endpoint = {}, float postTimeoutSeconds = 2.0f) {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    AnalyticsSettings settings;
    settings.file = dir / "data" / "analytics.jsonl";
    settings.endpoint = std::move(endpoint);
    settings.postTimeoutSeconds = postTimeoutSeconds;
    auto owned = std::make_unique<JsonLinesAnalytics>(runtime, settings);
    analytics = owned.get();
    runtime.AddService(std::move(owned));
  }
  std::vector<AnalyticsRecord> Records() const { return ReadAnalyticsFile(analytics->File()).records; }

  engine::Runtime runtime;
  JsonLinesAnalytics* analytics = nullptr;  // owned by the runtime
};

TEST(JsonLinesAnalytics, AppendsEveryEventWithTheSameInstallIdKeptInTheStore) {
  TempDirectory dir;
  AnalyticsRig rig(dir);
  ASSERT_EQ(rig.runtime.FindService<Analytics>(), rig.analytics);
  SendCustomEvent(rig.runtime, "GameStarted", {{"LevelName", std::string("Level_box")}, {"PlayerCount", 2}});
  SendCustomEvent(rig.runtime, "soundOnOff", {{"EffectsVolume", std::string("Off")}});
  const std::vector<AnalyticsRecord> records = rig.Records();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].event, "GameStarted");
  EXPECT_EQ(records[0].values, (AnalyticsValues{{"LevelName", std::string("Level_box")}, {"PlayerCount", 2}}));
  EXPECT_EQ(records[1].event, "soundOnOff");
  const std::string id = rig.runtime.preferences().GetString(JsonLinesAnalytics::kInstallIdKey);
  EXPECT_EQ(id.size(), 32u);
  EXPECT_EQ(records[0].install, id);
  EXPECT_EQ(records[1].install, id);
  EXPECT_TRUE(rig.runtime.log().CapturedLines().empty());

  // Another run of the game on the same store keeps the id; a wiped store
  // makes a new one.
  AnalyticsRig again(dir);
  again.runtime.preferences().SetString(JsonLinesAnalytics::kInstallIdKey, id);
  SendCustomEvent(again.runtime, "Feedback", {{"FeedbackText", std::string("fun")}});
  again.runtime.preferences().DeleteAll();
  SendCustomEvent(again.runtime, "Feedback", {{"FeedbackText", std::string("more")}});
  const std::vector<AnalyticsRecord> all = again.Records();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[2].install, id);
  EXPECT_NE(all[3].install, id);
  EXPECT_EQ(all[3].install.size(), 32u);
}

TEST(JsonLinesAnalytics, ALineTornByACrashNeverSpoilsTheNextOne) {
  TempDirectory dir;
  std::filesystem::create_directories(dir / "data");
  const std::string whole = FormatAnalyticsLine({"t", "0123456789abcdef0123456789abcdef", "GameStarted", {{"PlayerCount", 1}}});
  WriteBytes(dir / "data" / "analytics.jsonl", whole + "\n" + whole.substr(0, 30));
  AnalyticsRig rig(dir);
  SendCustomEvent(rig.runtime, "GameEnded", {{"GameDuration", 61}});
  SendCustomEvent(rig.runtime, "GameEnded", {{"GameDuration", 62}});
  EXPECT_EQ(ReadBytes(rig.analytics->File()).substr(0, whole.size() + 33), whole + "\n" + whole.substr(0, 30) + "\n{");
  const AnalyticsFileContents contents = ReadAnalyticsFile(rig.analytics->File());
  ASSERT_EQ(contents.records.size(), 3u);
  EXPECT_EQ(contents.skippedLines, 1u);
  EXPECT_EQ(contents.records[1].values, (AnalyticsValues{{"GameDuration", 61}}));
  EXPECT_EQ(contents.records[2].values, (AnalyticsValues{{"GameDuration", 62}}));
}

TEST(JsonLinesAnalytics, AFileThatCannotBeWrittenIsReportedOnceAndTheGameGoesOn) {
  TempDirectory dir;
  // A plain file where the data folder should be: no one can create it.
  WriteBytes(dir / "data", "in the way");
  AnalyticsRig rig(dir);
  for (int i = 0; i < 3; ++i) SendCustomEvent(rig.runtime, "GameStarted", {{"PlayerCount", i}});
  EXPECT_EQ(rig.runtime.log().CapturedTexts(engine::LogLevel::Error),
            std::vector<std::string>{"analytics: " + rig.analytics->File().string() +
                                     ": cannot open it (Not a directory); the event is not kept"});
}

HttpLinePoster::Counts WaitForPosted(const HttpLinePoster& poster, size_t lines) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (poster.GetCounts().postedLines < lines && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return poster.GetCounts();
}

TEST(JsonLinesAnalytics, PostsTheSameLinesToItsEndpoint) {
  TempDirectory dir;
  TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::Response(200, "ok", "text/plain"); });
  AnalyticsRig rig(dir, server.Url("/collect"));
  SendCustomEvent(rig.runtime, "GameStarted", {{"PlayerCount", 3}});
  SendCustomEvent(rig.runtime, "GameEnded", {{"GameDuration", 60}});
  ASSERT_NE(rig.analytics->Poster(), nullptr);
  EXPECT_EQ(WaitForPosted(*rig.analytics->Poster(), 2).postedLines, 2u);
  std::string posted;
  for (const ReceivedRequest& request : server.Requests()) {
    EXPECT_EQ(request.target, "/collect");
    EXPECT_NE(request.head.find("Content-Type: application/x-ndjson"), std::string::npos);
    posted += request.body;
  }
  EXPECT_EQ(posted, ReadBytes(rig.analytics->File()));
}

TEST(JsonLinesAnalytics, AnEndpointThatFailsNeverHoldsTheGameAndIsTriedAgain) {
  TempDirectory dir;
  std::atomic<int> calls{0};
  // The first post hangs until its timeout, the second is a server error,
  // then the endpoint works.
  TestHttpServer server([&](const ReceivedRequest&) {
    const int call = calls++;
    if (call == 0) return std::string();
    if (call == 1) return TestHttpServer::Response(503, "busy", "text/plain");
    return TestHttpServer::Response(200, "", "text/plain");
  });
  AnalyticsRig rig(dir, server.Url("/collect"), 0.5f);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 50; ++i) SendCustomEvent(rig.runtime, "GameStarted", {{"PlayerCount", i}});
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  const HttpLinePoster::Counts counts = WaitForPosted(*rig.analytics->Poster(), 50);
  EXPECT_EQ(counts.postedLines, 50u);
  EXPECT_EQ(counts.failedPosts, 2u);
  EXPECT_EQ(rig.Records().size(), 50u);
  // One line for the run of failures, one when it works again.
  EXPECT_EQ(rig.runtime.log().CapturedTexts(engine::LogLevel::Error),
            std::vector<std::string>{"analytics: cannot post to " + server.Url("/collect") +
                                     " (cannot read the answer (no answer in time)); the lines wait and are tried again"});
  EXPECT_EQ(rig.runtime.log().CountCaptured("analytics: posting to " + server.Url("/collect") + " works again"), 1u);
}

TEST(JsonLinesAnalytics, AnEndpointThatRefusesDropsTheBatchAndAnUnusableOneIsNeverTried) {
  TempDirectory dir;
  TestHttpServer server([](const ReceivedRequest&) { return TestHttpServer::Response(400, "bad", "text/plain"); });
  {
    AnalyticsRig rig(dir, server.Url("/collect"));
    SendCustomEvent(rig.runtime, "GameStarted", {{"PlayerCount", 1}});
    ASSERT_TRUE(server.WaitForRequests(1, 30.0));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (rig.analytics->Poster()->GetCounts().droppedLines == 0 && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(rig.analytics->Poster()->GetCounts().droppedLines, 1u);
  }
  AnalyticsRig https(dir, "https://collector.example/events");
  EXPECT_EQ(https.analytics->Poster(), nullptr);
  EXPECT_EQ(https.runtime.log().CapturedTexts(engine::LogLevel::Error),
            std::vector<std::string>{"analytics: the endpoint \"https://collector.example/events\" cannot be used (only plain "
                                     "http:// addresses are supported); events go to the file only"});
  SendCustomEvent(https.runtime, "GameStarted", {{"PlayerCount", 1}});
  EXPECT_EQ(https.Records().size(), 2u);
}

}  // namespace
}  // namespace services
