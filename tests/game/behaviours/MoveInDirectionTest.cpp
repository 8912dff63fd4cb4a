#include "game/behaviours/MoveInDirection.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(MoveInDirection, DriftsAlongItsOwnAxesAtItsSpeed) {
  BehaviourScene s;
  // Turned a quarter: its own x axis is the world's y.
  auto& mover = s.Make("mover", {1.0f, 0.0f, 0.0f}, 90.0f).AddComponent<MoveInDirection>();
  mover.direction = {2.0f, 0.0f, 0.5f};
  mover.speed = 3.0f;
  s.Frames(1);  // the first frame starts it
  const engine::Vec3 start = mover.transform().Position();
  s.Seconds(1.0f);
  const engine::Vec3 moved = mover.transform().Position() - start;
  EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
  EXPECT_NEAR(moved.y, 6.0f, 1e-3f) << "the direction's length scales the speed";
  EXPECT_NEAR(moved.z, 1.5f, 1e-3f);

  s.runtime.time().SetTimeScale(0.0f);
  s.Frames(10);
  EXPECT_EQ(mover.transform().Position(), start + moved) << "stands while the game is paused";
}

TEST(MoveInDirection, ABoostWearsOffToNothingAndNeverBelow) {
  BehaviourScene s;
  auto& mover = s.Make("mover").AddComponent<MoveInDirection>();
  mover.direction = {1.0f, 0.0f, 0.0f};
  s.Frames(1);
  mover.AddTemporarySpeedBoost(3.0f);
  EXPECT_EQ(mover.temporarySpeedBoost, 3.0f);
  s.Seconds(1.0f);
  EXPECT_NEAR(mover.temporarySpeedBoost, 1.0f, 1e-4f);
  // Travel under the boost alone: the area under 3 -> 1 over a second.
  EXPECT_NEAR(mover.transform().Position().x, 2.0f, 0.05f);
  s.Seconds(0.5f);
  EXPECT_NEAR(mover.temporarySpeedBoost, 0.0f, 1e-5f);
  s.Seconds(1.0f);
  EXPECT_EQ(mover.temporarySpeedBoost, 0.0f) << "never below";
}

}  // namespace
}  // namespace game
