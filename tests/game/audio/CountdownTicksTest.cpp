/*
 * Steps a match by hand and compares the whole list of countdown sounds, so a missing, extra or
 * misplaced tick fails. No audio is needed: the factories registered for the two sound templates
 * log each creation.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/audio/CountdownTicks.h"
#include "tests/game/MatchFixture.h"

namespace game {
namespace {

// A match against a 12-second clock whose tick sounds write down the second
// the clock showed when they were made.
struct Ticking {
  explicit Ticking(PlayModeSelection mode = PlayModeSelection::Countdown, float matchSeconds = 12.0f)
      : f(Options(mode)) {
    f.settings->timeForGame = matchSeconds;
    for (const char* sound : {"Tick", "LastTick"}) {
      // Capturing `this` ties the factory to this object's address, so a Ticking must not be
      // copied or moved.
      f.runtime.RegisterTemplate(sound, [this, sound](engine::Runtime& rt) -> engine::Entity& {
        // Rounding up gives the second in progress: 9.98 s left is logged as 10.
        heard.push_back(std::string(sound) + " " + std::to_string(static_cast<int>(std::ceil(f.match->timeLeft))));
        return rt.CreateEntity(sound);
      });
    }
    auto& ticks = f.runtime.CreateEntity("CountdownTicks").AddComponent<CountdownTicks>();
    ticks.tickSoundTemplate = "Tick";
    ticks.lastTickSoundTemplate = "LastTick";
  }
  static MatchFixture::Options Options(PlayModeSelection mode) {
    MatchFixture::Options o;
    o.mode = mode;
    o.matchController = true;
    return o;
  }

  MatchFixture f;
  std::vector<std::string> heard;
};

TEST(CountdownTicks, TicksEachOfTheLastTenSecondsAndSharperForTheLastThree) {
  Ticking t;
  // 650 frames, one second past the clock's end, so a tick at zero would show too.
  t.f.Seconds(13.0f);
  ASSERT_TRUE(t.f.match->gameHasEnded);
  EXPECT_EQ(t.heard, (std::vector<std::string>{"Tick 10", "Tick 9", "Tick 8", "Tick 7", "Tick 6", "Tick 5", "Tick 4",
                                               "LastTick 3", "LastTick 2", "LastTick 1"}));
}

TEST(CountdownTicks, StaysQuietInLivesModeAndWhileAShortClockIsFrozen) {
  Ticking lives(PlayModeSelection::Lives);
  lives.f.Seconds(13.0f);
  EXPECT_TRUE(lives.heard.empty());

  Ticking shortMatch(PlayModeSelection::Countdown, 5.0f);
  // Five seconds is already inside the ticking range, so only the frozen time explains the
  // silence.
  shortMatch.f.runtime.time().SetTimeScale(0.0f);
  shortMatch.f.Seconds(2.0f);
  EXPECT_TRUE(shortMatch.heard.empty());
  shortMatch.f.runtime.time().SetTimeScale(1.0f);
  shortMatch.f.Seconds(6.0f);
  // The second the clock starts in, 5, gets no tick.
  EXPECT_EQ(shortMatch.heard, (std::vector<std::string>{"Tick 4", "LastTick 3", "LastTick 2", "LastTick 1"}));
}

}  // namespace
}  // namespace game
