/*
 * Runs a platform through whole frames and checks where it stands, once vertically with a fixed
 * phase and once sideways with a random one. Position follows from game time, so the first test
 * moves the clock to chosen moments whose heights can be worked out by hand.
 */
#include "game/behaviours/MovingPlatform.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(MovingPlatform, PingPongsOverItsDistanceInPhaseWithTheRunsClock) {
  BehaviourScene s;
  s.Seconds(2.0f);  // the run is two seconds old when the platform appears
  auto& platform = s.Make("platform", {1.0f, -3.0f, 0.0f}).AddComponent<MovingPlatform>();
  platform.randomizeStartOffset = false;
  s.Frames(1);
  auto y = [&] { return platform.transform().Position().y + 3.0f; };
  const double t0 = s.runtime.time().GameTime();
  EXPECT_NEAR(y(), 4.0f * static_cast<float>(t0), 1e-3f) << "already 8 units up: the clock, not the load, sets the phase";
  EXPECT_EQ(platform.transform().Position().x, 1.0f);
  // The platform covers 4 units a second over its default distance of 30, so a trip up and down
  // takes 15 s. The clock is brought to 7.5 s (30 units), then 12.5 s (50 travelled, 60 - 50 = 10)
  // and 15 s (back at 0).
  s.Seconds(7.5f - static_cast<float>(t0));
  EXPECT_NEAR(y(), 30.0f, 1e-2f) << "the far end after 7.5 s of game time";
  s.Seconds(5.0f);
  EXPECT_NEAR(y(), 10.0f, 1e-2f) << "on its way back";
  s.Seconds(2.5f);
  EXPECT_NEAR(y(), 0.0f, 1e-2f);

  const float still = y();
  s.runtime.time().SetTimeScale(0.0f);
  s.Frames(20);
  EXPECT_EQ(y(), still) << "stands while the game is paused";
}

TEST(MovingPlatform, SidewaysAndWithARandomPhase) {
  BehaviourScene s;
  auto& platform = s.Make("platform").AddComponent<MovingPlatform>();
  platform.movingVertically = false;
  platform.distance = 6.0f;
  s.Frames(1);
  EXPECT_GE(platform.startOffset, 0.0f);
  // The phase may fall anywhere in a round trip: 2 * 6 = 12.
  EXPECT_LE(platform.startOffset, 12.0f);
  for (int i = 0; i < 200; ++i) {
    s.Frames(1);
    EXPECT_EQ(platform.transform().Position().y, 0.0f);
    EXPECT_GE(platform.transform().Position().x, 0.0f);
    EXPECT_LE(platform.transform().Position().x, 6.0f);
  }
}

}  // namespace
}  // namespace game
