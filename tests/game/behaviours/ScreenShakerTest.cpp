/*
 * Drives the shaker directly with a chosen time and strength, then through an effect that starts a
 * shake on both shakers in the scene. The shaker counts its remaining time down frame by frame and
 * writes the position itself, so its entity does not keep the place it was created at.
 */
#include "game/behaviours/ScreenShaker.h"

#include <gtest/gtest.h>

#include "game/behaviours/ShakeScreenOnStart.h"
#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(ScreenShaker, ShakesWithinItsAmountForTheShakeTimeThenSnapsBackToTheOrigin) {
  BehaviourScene s;
  auto& shaker = s.Make("camera", {3.0f, 2.0f, -10.0f}).AddComponent<ScreenShaker>();
  s.Frames(1);
  EXPECT_EQ(shaker.transform().Position(), (engine::Vec3{}));
  shaker.ShakeScreen(0.5f, 0.7f);
  int moved = 0;
  // At 0.02 s a frame this is 25 frames, each of them off the origin; the reset comes on the 26th.
  for (int frame = 0; frame < 25; ++frame) {  // 0.5 s of game time
    s.Frames(1);
    const engine::Vec3 at = shaker.transform().Position();
    EXPECT_LE(at.Length(), 0.7f + 1e-5f);
    moved += at.Length() > 0.0f ? 1 : 0;
  }
  EXPECT_EQ(moved, 25);
  s.Frames(1);
  EXPECT_EQ(shaker.transform().Position(), (engine::Vec3{})) << "back at the origin";
  EXPECT_EQ(shaker.shakeTime, 0.0f);
}

TEST(ScreenShaker, AnEffectWithShakeScreenOnStartShakesEveryShaker) {
  BehaviourScene s;
  auto& camera = s.Make("camera").AddComponent<ScreenShaker>();
  auto& other = s.Make("other camera").AddComponent<ScreenShaker>();
  s.Frames(1);
  auto& effect = s.Make("burst").AddComponent<ShakeScreenOnStart>();
  // The effect starts and the shakers update within this one step, so a frame's time is already
  // taken off when the fields are read.
  s.Frames(1);
  const float expected = effect.shakeSeconds - BehaviourScene::kFrameSeconds;  // one frame of it is gone
  EXPECT_NEAR(camera.shakeTime, expected, 1e-5f);
  EXPECT_NEAR(other.shakeTime, expected, 1e-5f);
  EXPECT_EQ(camera.shakeAmount, effect.shakeAmount);
}

}  // namespace
}  // namespace game
