/*
 * Moves an entity round a pivot for a known time and checks both its place and its unchanged
 * rotation.
 */
#include "game/behaviours/OrbitAroundObject.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(OrbitAroundObject, CirclesThePivotKeepingItsOwnRotation) {
  BehaviourScene s;
  engine::Entity& pivot = s.Make("pivot", {1.0f, 1.0f, 0.0f});
  auto& orbit = s.Make("gondola", {4.0f, 1.0f, 0.0f}, 30.0f).AddComponent<OrbitAroundObject>();
  orbit.objectToOrbit = pivot;
  s.Frames(1);
  // 90 degrees in all: from (4, 1), 3 units right of the pivot at (1, 1), that leads to (1, 4).
  s.Seconds(6.0f - BehaviourScene::kFrameSeconds);  // 6 s at 15 degrees per second, the first frame included
  const engine::Vec3 at = orbit.transform().Position();
  EXPECT_NEAR(at.x, 1.0f, 1e-2f);
  EXPECT_NEAR(at.y, 4.0f, 1e-2f) << "a quarter turn counter-clockwise";
  EXPECT_NEAR(orbit.transform().RotationDegrees(), 30.0f, 1e-4f);
}

}  // namespace
}  // namespace game
