/*
 * Runs complete matches through PlayHeadlessMatch and checks the reports they give back: deaths
 * against catches, equal seeds against equal reports, pickup counts against the settings, and the
 * error for an arena that does not exist. A test fills a MatchSetup, by hand or from BotsOnly, and
 * gets a report, or nothing and a reason in the error string. Reports are compared in their
 * printed JSON form, so the wall-clock figure has to come out first, as it differs between two
 * runs of the same match.
 */
#include "game/content/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace game::content {
namespace {

// Whole ten-seat matches of bots and one pressing human, as the simulator
// plays them: every seat caught for good has the catch that did it, at the
// same moment, and every catch before the final whistle cost its victim a
// life. Catches that complete after the whistle score but catch nobody, as
// the match froze their victims.
TEST(HeadlessMatch, EveryDeathComesWithItsCatchAndEveryCatchWithItsDeath) {
  struct Case {
    PlayModeSelection mode;
    uint64_t firstSeed;
  };
  const Case cases[] = {{PlayModeSelection::Countdown, 100}, {PlayModeSelection::Lives, 100}};
  for (const Case& c : cases) {
    // Four seeds in a row for each mode, 100 to 103, so eight matches in all.
    for (uint64_t seed = c.firstSeed; seed < c.firstSeed + 4; ++seed) {
      SCOPED_TRACE(testing::Message() << (c.mode == PlayModeSelection::Lives ? "lives" : "countdown") << " seed " << seed);
      MatchSetup setup;
      setup.players = 1;
      // The fill counts all seats, the human's included: one human and a fill of 10 make nine
      // bots.
      setup.fill = 10;
      setup.mode = c.mode;
      setup.seed = seed;
      std::string error;
      const auto report = PlayHeadlessMatch(setup, &error);
      ASSERT_TRUE(report) << error;
      ASSERT_FALSE(report->deaths.empty()) << "a match with nobody caught shows nothing";

      // One flag per catch, so that a catch can account for one death only.
      std::vector<bool> catchUsed(report->catches.size(), false);
      for (const DeathRecord& death : report->deaths) {
        bool found = false;
        for (size_t i = 0; i < report->catches.size() && !found; ++i) {
          const CatchRecord& catchRecord = report->catches[i];
          // The times are compared without a tolerance: a death and its catch must carry the very
          // same value.
          if (catchUsed[i] || catchRecord.victim != death.seat || catchRecord.t != death.t) continue;
          catchUsed[i] = true;
          found = true;
        }
        EXPECT_TRUE(found) << "seat " << death.seat << " caught for good at " << death.t << " s without a catch";
      }
      for (size_t i = 0; i < report->catches.size(); ++i) {
        const CatchRecord& catchRecord = report->catches[i];
        // What is left here is a catch that no death claimed. It is an error only before the end:
        // in a match of 60 s, one at 59.9 s fails and one at 60 s is passed over.
        if (catchUsed[i] || catchRecord.t >= report->durationSeconds) continue;
        ADD_FAILURE() << "seat " << catchRecord.killer << " scored seat " << catchRecord.victim << " at "
                      << catchRecord.t << " s, who was not caught";
      }
    }
  }
}

TEST(HeadlessMatch, TheSameSeedPlaysTheSameMatch) {
  MatchSetup setup;
  setup.players = 2;
  setup.fill = 6;
  setup.mode = PlayModeSelection::Lives;
  setup.lives = 2;
  setup.seed = 42;
  auto first = PlayHeadlessMatch(setup);
  auto second = PlayHeadlessMatch(setup);
  ASSERT_TRUE(first && second);
  first->wallSeconds = second->wallSeconds = 0.0;
  EXPECT_EQ(ToJsonLine(*first), ToJsonLine(*second));
  // Two matches in which nothing happened would also be equal.
  EXPECT_FALSE(first->catches.empty());
}

// The mode and the other settings keep their defaults. The caller gets its own copy and may change
// it, as the pickup test does.
MatchSetup BotsOnly(const std::string& arena, uint64_t seed) {
  MatchSetup setup;
  setup.players = 0;
  setup.fill = 10;
  setup.arena = arena;
  setup.seed = seed;
  setup.timeSeconds = 20.0f;
  return setup;
}

// The report as the simulator prints it, without the wall-clock figure.
nlohmann::json Printed(const MatchReport& report) {
  nlohmann::json j = nlohmann::json::parse(ToJsonLine(report));
  j["stats"].erase("wallSeconds");
  return j;
}

TEST(HeadlessMatch, CountsPickupsPortalUsesAndStuckTimeTheSameForTheSameSeed) {
  std::string error;
  const auto first = PlayHeadlessMatch(BotsOnly("maze", 3), &error);
  ASSERT_TRUE(first) << error;
  const auto again = PlayHeadlessMatch(BotsOnly("maze", 3), &error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(Printed(*first), Printed(*again));

  EXPECT_EQ(first->seats, 10);
  // Equal reports could both be full of zeros, so the counts must show that this seed has
  // something to count.
  EXPECT_GT(first->pickups.Total(), 0);
  EXPECT_GT(first->portalUses, 0);
  EXPECT_EQ(first->escapes, 0);
  EXPECT_GT(first->longestStuck.seconds, 0.0) << "even a free runner needs a moment to leave a unit's circle";
  EXPECT_LT(first->longestStuck.seconds, 1.0);
  const nlohmann::json printed = Printed(*first);
  for (const char* key : {"pickups", "portalUses", "escapes", "longestStuck"}) EXPECT_TRUE(printed.contains(key)) << key;
  EXPECT_EQ(printed["pickups"]["speed"], first->pickups.speed);
}

TEST(HeadlessMatch, PickupsTheSettingsLeaveOutAreNeverTaken) {
  struct Case {
    const char* name;
    bool shields;
    PlayModeSelection mode;
    bool shieldsTaken;
    bool livesTaken;
  };
  const Case cases[] = {
      {"shields on, countdown", true, PlayModeSelection::Countdown, true, false},
      {"shields off, countdown", false, PlayModeSelection::Countdown, false, false},
      {"shields off, lives", false, PlayModeSelection::Lives, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One idle human seat: a lives match of bots alone ends with its first
    // catch, as only bots are left.
    MatchSetup setup = BotsOnly("hall", 5);
    setup.players = 1;
    setup.idleHumans = true;
    setup.shields = c.shields;
    setup.mode = c.mode;
    // With this many lives the match is unlikely to be decided before its 40 seconds are up.
    setup.lives = 30;
    setup.timeSeconds = 40.0f;
    setup.maxGameSeconds = 40.0f;
    std::string error;
    const auto report = PlayHeadlessMatch(setup, &error);
    ASSERT_TRUE(report) << error;
    // Compared with the expected flag in both directions, so a pickup that should turn up and does
    // not fails too.
    EXPECT_EQ(report->pickups.shield > 0, c.shieldsTaken);
    EXPECT_EQ(report->pickups.life > 0, c.livesTaken);
    EXPECT_GT(report->pickups.speed, 0);
  }
}

TEST(HeadlessMatch, AnUnknownArenaIsAnErrorNotAMatch) {
  std::string error;
  EXPECT_FALSE(PlayHeadlessMatch(BotsOnly("atlantis", 1), &error));
  // A search from position 0 that must also match at 0 tests the beginning only; more text may
  // follow.
  EXPECT_EQ(error.rfind("unknown arena \"atlantis\"", 0), 0u) << error;
}

}  // namespace
}  // namespace game::content
