#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/content/HeadlessMatch.h"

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
    for (uint64_t seed = c.firstSeed; seed < c.firstSeed + 4; ++seed) {
      SCOPED_TRACE(testing::Message() << (c.mode == PlayModeSelection::Lives ? "lives" : "countdown") << " seed " << seed);
      MatchSetup setup;
      setup.players = 1;
      setup.fill = 10;
      setup.mode = c.mode;
      setup.seed = seed;
      std::string error;
      const auto report = PlayHeadlessMatch(setup, &error);
      ASSERT_TRUE(report) << error;
      ASSERT_FALSE(report->deaths.empty()) << "a match with nobody caught shows nothing";

      std::vector<bool> catchUsed(report->catches.size(), false);
      for (const DeathRecord& death : report->deaths) {
        bool found = false;
        for (size_t i = 0; i < report->catches.size() && !found; ++i) {
          const CatchRecord& catchRecord = report->catches[i];
          if (catchUsed[i] || catchRecord.victim != death.seat || catchRecord.t != death.t) continue;
          catchUsed[i] = true;
          found = true;
        }
        EXPECT_TRUE(found) << "seat " << death.seat << " caught for good at " << death.t << " s without a catch";
      }
      for (size_t i = 0; i < report->catches.size(); ++i) {
        const CatchRecord& catchRecord = report->catches[i];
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
  EXPECT_FALSE(first->catches.empty());
}

}  // namespace
}  // namespace game::content
