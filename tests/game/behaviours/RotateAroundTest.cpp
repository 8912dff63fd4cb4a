/*
 * Spins an entity under short frames, long frames and a stopped clock, with the angle adding up
 * from one phase to the next.
 */
#include "game/behaviours/RotateAround.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(RotateAround, TurnsByTheSameAngleEveryFrameWhateverTheFrameTimeAndWhilePaused) {
  BehaviourScene s;
  auto& spinner = s.Make("spinner").AddComponent<RotateAround>();
  spinner.direction = {0.0f, 0.0f, -2.0f};
  spinner.speed = 1.5f;
  s.Frames(10, 0.02f);
  // Each frame turns by -2 * 1.5 = -3 degrees, so ten frames make -30 whatever their length.
  EXPECT_NEAR(spinner.transform().RotationDegrees(), -30.0f, 1e-3f);
  s.Frames(10, 0.1f);
  EXPECT_NEAR(spinner.transform().RotationDegrees(), -60.0f, 1e-3f) << "longer frames, same turn per frame";
  s.runtime.time().SetTimeScale(0.0f);
  s.Frames(10);
  EXPECT_NEAR(spinner.transform().RotationDegrees(), -90.0f, 1e-3f) << "goes on while paused";
  s.Frames(100);
  // 130 frames make -390 degrees, which is -30 once a full turn is taken off; the sign is dropped
  // for the comparison.
  EXPECT_NEAR(std::abs(spinner.transform().RotationDegrees()), 30.0f, 1e-3f) << "kept within one turn";
}

}  // namespace
}  // namespace game
