/*
 * Checks that a mover travels in a straight line at constant speed, halts exactly on its target,
 * and stays put once the target is destroyed.
 */
#include "game/behaviours/MoveToTarget.h"

#include <gtest/gtest.h>

#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(MoveToTarget, HeadsStraightForItsTargetAndStopsOnIt) {
  BehaviourScene s;
  engine::Entity& target = s.Make("target", {3.0f, 4.0f, 1.0f});
  auto& mover = s.Make("mover").AddComponent<MoveToTarget>();
  mover.target = target;
  mover.speed = 2.0f;
  s.Seconds(1.0f);
  const engine::Vec3 at = mover.transform().Position();
  // One second at speed 2 covers 2 of the roughly 5.1 units to the target.
  EXPECT_NEAR(engine::Distance(at, {}), 2.0f, 1e-3f);
  EXPECT_NEAR(at.x / at.y, 0.75f, 1e-3f) << "on the straight line";
  s.Seconds(5.0f);
  EXPECT_EQ(mover.transform().Position(), (engine::Vec3{3.0f, 4.0f, 1.0f})) << "on it, not past it";

  s.runtime.Destroy(target);
  // Moved away after its destruction, so a mover still reading the old target would leave its
  // place.
  target.transform().localPosition = {};  // memory is still there this frame
  s.Frames(3);
  EXPECT_EQ(mover.transform().Position(), (engine::Vec3{3.0f, 4.0f, 1.0f})) << "no target: it stands";
}

}  // namespace
}  // namespace game
