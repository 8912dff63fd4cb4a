/*
 * Turns 200 entities at start, checks that each angle is whole and within one turn, then runs more
 * frames to see that the angle stays.
 */
#include "game/behaviours/RandomStartRotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(RandomStartRotation, TurnsToAWholeNumberOfDegreesOnceAtStart) {
  BehaviourScene s;
  std::vector<engine::Entity*> entities;
  for (int i = 0; i < 200; ++i) {
    engine::Entity& e = s.Make("gear");
    e.AddComponent<RandomStartRotation>();
    entities.push_back(&e);
  }
  s.Frames(1);
  std::set<float> seen;
  for (engine::Entity* e : entities) {
    const float degrees = e->transform().localRotationDegrees;
    EXPECT_GE(degrees, 0.0f);
    EXPECT_LT(degrees, 360.0f);
    EXPECT_EQ(degrees, std::round(degrees));
    seen.insert(degrees);
  }
  // 200 even draws from 360 whole degrees give about 153 different values, so 100 leaves ample
  // room for chance repeats.
  EXPECT_GT(seen.size(), 100u) << "spread, not one value";
  const float before = entities[0]->transform().localRotationDegrees;
  s.Frames(5);
  EXPECT_EQ(entities[0]->transform().localRotationDegrees, before) << "only at start";
}

}  // namespace
}  // namespace game
