/*
 * Gives 200 entities the same narrow range, runs the frame in which they turn, and checks the
 * lowest and highest angle found.
 */
#include "game/behaviours/RandomStartRotationDimension.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(RandomStartRotationDimension, TurnsToAnAngleInItsRange) {
  BehaviourScene s;
  std::vector<engine::Entity*> entities;
  for (int i = 0; i < 200; ++i) {
    engine::Entity& e = s.Make("leaf");
    auto& turn = e.AddComponent<RandomStartRotationDimension>();
    turn.minZRotation = 10.0f;
    turn.maxZRotation = 25.0f;
    entities.push_back(&e);
  }
  s.Frames(1);
  // Both start beyond the opposite end of the range, so the first entity replaces them.
  float low = 360.0f;
  float high = -360.0f;
  for (engine::Entity* e : entities) {
    low = std::min(low, e->transform().localRotationDegrees);
    high = std::max(high, e->transform().localRotationDegrees);
  }
  EXPECT_GE(low, 10.0f);
  EXPECT_LE(high, 25.0f);
  // The range is 15 degrees wide; 200 even draws almost surely span more than 12 of them.
  EXPECT_GT(high - low, 12.0f) << "spread over the range";
}

}  // namespace
}  // namespace game
