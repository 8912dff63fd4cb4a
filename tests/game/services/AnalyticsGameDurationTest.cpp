/*
 * Checks the two analytics events that frame a game, its start and its end with the length in
 * whole seconds. The first test plays complete headless matches and reads the events back from the
 * file they were written to. The second drives the component by hand in a small rig, to show which
 * moment the length is counted from when StartTime was or was not called.
 */
#include "game/services/AnalyticsGameDuration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/content/HeadlessMatch.h"
#include "game/match/PlayerCountManager.h"
#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

using services::AnalyticsRecord;
using services::AnalyticsValues;

// A whole local match in the game's own level, with the analytics file of
// the game's own analytics service.
struct AnalyzedMatch {
  // The setup is taken by value, so adding the hook leaves the caller's copy alone. The hook
  // captures this and runs inside PlayHeadlessMatch, which puts the service in place for that
  // match. The file is read only after the match has returned.
  explicit AnalyzedMatch(content::MatchSetup setup) {
    setup.prepare = [this](engine::Runtime& runtime) {
      services::AnalyticsSettings settings;
      settings.file = dir / "analytics.jsonl";
      runtime.AddService(std::make_unique<services::JsonLinesAnalytics>(runtime, settings));
    };
    std::string error;
    report = content::PlayHeadlessMatch(setup, &error);
    // A fatal assertion cannot be used in a constructor, so the test has to check the report again
    // before it uses it.
    EXPECT_TRUE(report) << error;
    events = services::ReadAnalyticsFile(dir / "analytics.jsonl").records;
  }
  testing_support::TempDirectory dir;
  std::optional<content::MatchReport> report;
  std::vector<AnalyticsRecord> events;
};

TEST(AnalyticsGameDuration, AFullLocalMatchReportsItsStartAndItsWholeLength) {
  struct Case {
    const char* name;
    content::MatchSetup setup;
    int expectedSeconds;  // -1: the match's own length, rounded
  };
  content::MatchSetup minute;
  minute.players = 2;
  minute.fill = 4;
  minute.arena = "box";
  minute.timeSeconds = 60.0f;
  content::MatchSetup longer = minute;
  longer.timeSeconds = 125.0f;  // two minutes five seconds: 125, not 5
  longer.bots = false;
  // This match ends when lives run out, so its length is not known beforehand. The -1 in its row
  // makes the test take the length from the report.
  content::MatchSetup lives = minute;
  lives.mode = PlayModeSelection::Lives;
  lives.lives = 1;
  lives.players = 1;
  lives.fill = 3;
  lives.seed = 5;
  const Case cases[] = {{"a minute", minute, 60}, {"two minutes five", longer, 125}, {"lives", lives, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnalyzedMatch match(c.setup);
    ASSERT_TRUE(match.report);
    ASSERT_EQ(match.events.size(), 2u);
    const AnalyticsRecord& started = match.events[0];
    const AnalyticsRecord& ended = match.events[1];
    EXPECT_EQ(started.event, "GameStarted");
    EXPECT_EQ(started.values, (AnalyticsValues{{"LevelName", std::string("Level_box")},
                                              {"PlayerCount", c.setup.players},
                                              {"BotsAllowed", c.setup.bots},
                                              {"BotCount", c.setup.fill},
                                              {"MusicVolume", 0.0f},
                                              {"SoundVolume", 0.0f}}));
    // Rounding goes to the nearest second: a match of 41.6 s is expected as 42.
    const int seconds = c.expectedSeconds >= 0 ? c.expectedSeconds : static_cast<int>(std::lround(match.report->durationSeconds));
    EXPECT_EQ(ended.event, "GameEnded");
    EXPECT_EQ(ended.values, (AnalyticsValues{{"LevelName", std::string("Level_box")},
                                            {"GameDuration", seconds},
                                            {"PlayerCount", c.setup.players},
                                            {"BotsAllowed", c.setup.bots},
                                            {"BotCount", c.setup.fill}}));
    // Both events of one match must carry the same install value, so that they can be matched up.
    EXPECT_EQ(started.install, ended.install);
  }
}

TEST(AnalyticsGameDuration, CountsFromItsStartOrElseFromTheLevelsCreationAndLogsTheSeconds) {
  ServicesRig rig;
  rig.AddAnalytics();
  rig.runtime.CreateEntity("settings").AddComponent<PlayerCountManager>().loadSavedOptionsOnStart = false;
  AnalyticsGameDuration& duration = rig.runtime.CreateEntity("analytics").AddComponent<AnalyticsGameDuration>();
  // A default time point marks a start that has not been set.
  EXPECT_EQ(duration.startTime, std::chrono::system_clock::time_point{});
  rig.Run(3.0f);
  // With no start set, the length counts from the creation of the level, which gives the 3 seconds
  // run so far.
  duration.EndTime();  // StartTime never ran
  duration.StartTime();
  EXPECT_NE(duration.startTime, std::chrono::system_clock::time_point{});
  // Counting now begins at StartTime, so the result is 90 and not 93, and the remaining 0.4 s does
  // not show in the whole seconds.
  rig.Run(90.4f);
  duration.EndTime();
  const std::vector<AnalyticsRecord> events = rig.Events();
  ASSERT_EQ(events.size(), 2u);
  // Position 1 in an end event holds the duration and position 0 the level name, here the scene
  // the rig runs in.
  EXPECT_EQ(events[0].values[1], (services::AnalyticsField{"GameDuration", 3}));
  EXPECT_EQ(events[1].values[1], (services::AnalyticsField{"GameDuration", 90}));
  EXPECT_EQ(events[1].values[0], (services::AnalyticsField{"LevelName", std::string("Menu")}));
  EXPECT_EQ(rig.Lines(engine::LogLevel::Info), (std::vector<std::string>{"3", "90"}));
}

}  // namespace
}  // namespace game
