#include "game/content/HeadlessMatch.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace game::content {
namespace {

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
    setup.lives = 30;
    setup.timeSeconds = 40.0f;
    setup.maxGameSeconds = 40.0f;
    std::string error;
    const auto report = PlayHeadlessMatch(setup, &error);
    ASSERT_TRUE(report) << error;
    EXPECT_EQ(report->pickups.shield > 0, c.shieldsTaken);
    EXPECT_EQ(report->pickups.life > 0, c.livesTaken);
    EXPECT_GT(report->pickups.speed, 0);
  }
}

TEST(HeadlessMatch, AnUnknownArenaIsAnErrorNotAMatch) {
  std::string error;
  EXPECT_FALSE(PlayHeadlessMatch(BotsOnly("atlantis", 1), &error));
  EXPECT_EQ(error.rfind("unknown arena \"atlantis\"", 0), 0u) << error;
}

}  // namespace
}  // namespace game::content
