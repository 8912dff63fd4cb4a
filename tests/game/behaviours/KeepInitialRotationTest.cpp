/*
 * Checks that a child keeps its world rotation while its parent turns, yet is still carried along
 * by the parent.
 */
#include "game/behaviours/KeepInitialRotation.h"

#include <gtest/gtest.h>

#include "game/behaviours/RotateAround.h"
#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(KeepInitialRotation, HoldsItsWorldRotationOnATurningParent) {
  BehaviourScene s;
  engine::Entity& wheel = s.Make("wheel");
  auto& turn = wheel.AddComponent<RotateAround>();
  turn.direction = {0.0f, 0.0f, 1.0f};
  turn.speed = 3.0f;
  engine::Entity& seat = s.Make("seat", {2.0f, 0.0f, 0.0f}, 20.0f);
  seat.SetParent(&wheel);
  seat.AddComponent<KeepInitialRotation>();
  s.Frames(30);
  // At speed 3 the wheel turns 3 degrees a frame, 90 after 30 frames. That takes the seat from (2,
  // 0) to (0, 2).
  EXPECT_NEAR(wheel.transform().RotationDegrees(), 90.0f, 1e-3f);
  EXPECT_NEAR(seat.transform().RotationDegrees(), 20.0f, 1e-3f);
  EXPECT_NEAR(seat.transform().Position().y, 2.0f, 1e-3f) << "it still rides round with the wheel";
}

}  // namespace
}  // namespace game
