#include "game/behaviours/RandomStartTranslation.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(RandomStartTranslation, MovesUpToFourUnitsAlongEachOwnAxisXDrawnFirst) {
  BehaviourScene s;
  engine::Random expected = s.runtime.random();  // the same draws, made here
  engine::Entity& e = s.Make("shield", {10.0f, 0.0f, 0.0f}, 90.0f);
  e.AddComponent<RandomStartTranslation>();
  s.Frames(1);
  const float dx = expected.Range(-4.0f, 4.0f);
  const float dy = expected.Range(-4.0f, 4.0f);
  // Turned a quarter: its own x is the world's y, its own y the world's -x.
  EXPECT_NEAR(e.transform().Position().x, 10.0f - dy, 1e-4f);
  EXPECT_NEAR(e.transform().Position().y, dx, 1e-4f);
}

}  // namespace
}  // namespace game
