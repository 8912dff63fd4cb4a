/*
 * Checks that an entity's starting rotation is recorded and put back after something else turns
 * it.
 */
#include "game/behaviours/KeepZRotation.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(KeepZRotation, KeepsTheTurnItStartedWith) {
  BehaviourScene s;
  engine::Entity& e = s.Make("flag", {}, 90.0f);
  auto& keep = e.AddComponent<KeepZRotation>();
  s.Frames(1);
  EXPECT_EQ(keep.initialZRotation, 90.0f);
  // Turned after the recording frame, so the next one has to undo it.
  e.transform().SetRotationDegrees(10.0f);
  s.Frames(1);
  EXPECT_NEAR(e.transform().RotationDegrees(), 90.0f, 1e-4f);
}

}  // namespace
}  // namespace game
