/*
 * Follows a pulsing scale through one full cycle and checks it at times worked out by hand, then
 * checks the range of a random phase. The component writes one value to all three axes, which
 * replaces the uneven scale the entity starts with.
 */
#include "game/behaviours/SizePingPong.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(SizePingPong, PulsesUniformlyBetweenItsStartSizeAndTheLargerOne) {
  BehaviourScene s;
  engine::Entity& e = s.Make("lamp");
  e.transform().localScale = {1.0f, 2.0f, 1.0f};
  auto& pulse = e.AddComponent<SizePingPong>();
  s.Frames(1);
  const engine::Vec3 first = e.transform().localScale;
  EXPECT_EQ(first.x, first.y) << "uniform from the first frame";
  EXPECT_EQ(first.y, first.z);
  EXPECT_GE(first.x, 1.0f);
  EXPECT_LE(first.x, 1.2f);

  // Speed 0.5: large after 2 s, small again after 4 s.
  s.Seconds(2.0f - BehaviourScene::kFrameSeconds);
  EXPECT_NEAR(e.transform().localScale.x, 1.2f, 1e-3f);
  EXPECT_NEAR(pulse.t, 1.0f, 1e-3f);
  // At 3 s the pulse has covered 3 * 0.5 = 1.5, so t is back at 0.5 and the size is 1 + 0.5 * 0.2
  // = 1.1.
  s.Seconds(1.0f);
  EXPECT_NEAR(e.transform().localScale.x, 1.1f, 1e-3f);
  s.Seconds(1.0f);
  EXPECT_NEAR(e.transform().localScale.x, 1.0f, 1e-3f);
}

TEST(SizePingPong, ARandomPhaseLiesBetweenZeroAndOne) {
  BehaviourScene s;
  auto& pulse = s.Make("lamp").AddComponent<SizePingPong>();
  pulse.randomizeStartOffset = true;
  s.Frames(1);
  EXPECT_GE(pulse.startOffset, 0.0f);
  EXPECT_LE(pulse.startOffset, 1.0f);
}

}  // namespace
}  // namespace game
