/*
 * Walks the clock to the moment a wait in game time ends, with a pause in between, and checks that
 * the animator stops there and not a frame earlier.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "game/behaviours/WaitAndDisableAnimator.h"

namespace game {
namespace {

TEST(WaitAndDisableAnimator, StopsTheControllerAfterItsScaledWaitKeepingThePose) {
  engine::Runtime runtime;
  engine::Entity& e = runtime.CreateEntity("intro");
  auto& animator = e.AddComponent<engine::Animator>();
  // Ten seconds long, so the state is still running when the animator is stopped.
  animator.AddState("Swing", 10.0f);
  e.AddComponent<WaitAndDisableAnimator>().secondsToWait = 2.0f;

  runtime.StepFrames(5, 0.1f);  // its first frame was at 0.1 s of game time
  runtime.time().SetTimeScale(0.0f);
  runtime.StepFrames(30, 0.1f);
  EXPECT_TRUE(animator.IsEnabled()) << "a frozen game does not count towards the wait";
  runtime.time().SetTimeScale(1.0f);
  // The wait began at 0.1 s: the first five frames gave 0.4 s of it, these fifteen bring it to 1.9
  // s, and the one after completes the 2 s.
  runtime.StepFrames(15, 0.1f);
  EXPECT_TRUE(animator.IsEnabled());
  runtime.StepFrames(1, 0.1f);
  EXPECT_FALSE(animator.IsEnabled());
  const float pose = animator.StateTimeSeconds();
  runtime.StepFrames(10, 0.1f);
  EXPECT_EQ(animator.StateTimeSeconds(), pose) << "the animation stands where it was";
}

}  // namespace
}  // namespace game
