/*
 * Checks a camera that trails a tagged player at an offset, moving on an axis only while the gap
 * there exceeds a margin. The tests place player and camera by hand, step 0.02 s frames and
 * compare positions.
 */
#include "game/behaviours/FollowObject.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(FollowObject, StaysInsideItsDeadZoneAndCatchesUpOutsideIt) {
  BehaviourScene s;
  engine::Entity& player = s.Make("runner", {0.0f, 0.0f, 0.0f});
  // The tag must be set before the camera's first frame, which searches for it.
  player.tag = "Player";
  // Exactly at the wanted offset (4, 4) from the player.
  auto& camera = s.Make("camera", {4.0f, 4.0f, -10.0f}).AddComponent<FollowObject>();
  s.Frames(1);
  EXPECT_EQ(camera.objectToFollow.get(), &player) << "found by its tag";

  player.transform().localPosition = {0.9f, 0.2f, 0.0f};  // inside the margins 1 and 0.3
  s.Frames(5);
  EXPECT_EQ(camera.transform().Position(), (engine::Vec3{4.0f, 4.0f, -10.0f}));

  player.transform().localPosition = {3.0f, 0.2f, 0.0f};  // x leaves the dead zone, y does not
  // A gap of 3 x 0.02 x 10 moves the camera 0.6, from 4 to 4.6.
  s.Frames(1);
  const engine::Vec3 after = camera.transform().Position();
  EXPECT_NEAR(after.x, 4.0f + 3.0f * BehaviourScene::kFrameSeconds * 10.0f, 1e-4f)
      << "a gap of 3 closes by gap x frame time x follow speed";
  EXPECT_EQ(after.y, 4.0f);
  EXPECT_EQ(after.z, -10.0f);
  s.Seconds(3.0f);
  const float settled = camera.transform().Position().x;
  EXPECT_GE(settled, 6.0f) << "it stops once the gap is back inside the dead zone";
  // The wanted x is 3 + 4 = 7. A frame closes a fifth of the gap, so the last move starts with a
  // gap above 1 and leaves more than 0.8, which keeps x below 6.2.
  EXPECT_LT(settled, 6.2f);

  camera.isFollowing = false;
  player.transform().localPosition = {20.0f, 20.0f, 0.0f};
  s.Frames(10);
  EXPECT_EQ(camera.transform().Position().x, settled) << "switched off";
}

TEST(FollowObject, WithNobodyToFollowItStands) {
  BehaviourScene s;
  auto& camera = s.Make("camera", {1.0f, 2.0f, 0.0f}).AddComponent<FollowObject>();
  s.Frames(10);
  EXPECT_EQ(camera.transform().Position(), (engine::Vec3{1.0f, 2.0f, 0.0f}));
}

}  // namespace
}  // namespace game
