/*
 * Samples keyframe tracks directly, stacks several of them on one VisualOffset, and then runs an
 * Animator inside a Runtime to see states loop and hand over. Times are picked so that the
 * expected values can be worked out by hand.
 */
#include "engine/animation/AnimationTrack.h"

#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"

namespace engine {
namespace {

TEST(AnimationTrack, MovesLinearlyBetweenKeysAndHoldsOutsideThem) {
  // Halfway between two keys gives the middle of their values: 0.4 lies midway from 0.2 to 0.6, so
  // 1 and 3 give 2.
  const AnimationTrack track{"", TrackProperty::MoveY, {{0.2f, 1.0f}, {0.6f, 3.0f}, {1.0f, 0.0f}}};
  struct Case {
    float t;
    float value;
  };
  for (const Case c : {Case{0.0f, 1.0f}, Case{0.2f, 1.0f}, Case{0.4f, 2.0f}, Case{0.8f, 1.5f}, Case{5.0f, 0.0f}}) {
    EXPECT_FLOAT_EQ(track.Sample(c.t), c.value) << "at " << c.t;
  }
}

TEST(VisualOffset, TracksAddMovesAndMultiplyScalesAlphaAndTint) {
  VisualOffset off;
  off.Apply({"", TrackProperty::MoveX, {{0.0f, 2.0f}}}, 0.0f);
  off.Apply({"", TrackProperty::MoveX, {{0.0f, 1.0f}}}, 0.0f);
  off.Apply({"", TrackProperty::Scale, {{0.0f, 2.0f}}}, 0.0f);
  off.Apply({"", TrackProperty::ScaleY, {{0.0f, 0.5f}}}, 0.0f);
  off.Apply({"", TrackProperty::Alpha, {{0.0f, 0.5f}}}, 0.0f);
  off.Apply({"", TrackProperty::Tint, {{0.0f, 0.0f, Color{1.0f, 0.5f, 0.0f, 1.0f}}}}, 0.0f);
  // 0.7 is past the last key, so the track holds its value of 2.
  off.Apply({"", TrackProperty::Frame, {{0.0f, 0.0f}, {0.5f, 2.0f}}}, 0.7f);
  EXPECT_FLOAT_EQ(off.move.x, 3.0f);
  EXPECT_FLOAT_EQ(off.scale.x, 2.0f);
  // Scale acts on both axes and ScaleY on y alone: 2 times 0.5 is 1.
  EXPECT_FLOAT_EQ(off.scale.y, 1.0f);
  EXPECT_FLOAT_EQ(off.alpha, 0.5f);
  EXPECT_FLOAT_EQ(off.tint.g, 0.5f);
  EXPECT_EQ(off.frame, 2);
}

TEST(Animator, ALoopingStatePlaysItsTracksAgainAndAOneShotMovesOn) {
  Runtime rt;
  Animator* made = nullptr;
  {
    // Built as a template is: the states are there when the animator wakes.
    Runtime::CreationBatch batch(rt);
    made = &rt.CreateEntity("a").AddComponent<Animator>();
    AnimatorState& run = made->AddState("Run", 0.5f);
    run.loop = true;
    AnimatorState& hit = made->AddState("Hit", 0.3f);
    hit.nextWhenDone = "Run";
  }
  Animator& animator = *made;
  rt.StepFrames(35, 0.02f);  // 0.7 s into the loop
  EXPECT_EQ(animator.CurrentState(), "Run");
  // 0.7 s into a 0.5 s loop leaves 0.2 s.
  EXPECT_NEAR(animator.TrackTimeSeconds(), 0.2f, 1e-4f);
  animator.Play("Hit");
  rt.StepFrames(10, 0.02f);
  EXPECT_NEAR(animator.TrackTimeSeconds(), 0.2f, 1e-4f);
  // Sixteen frames make 0.32 s, past the 0.3 s of Hit.
  rt.StepFrames(6, 0.02f);
  EXPECT_EQ(animator.CurrentState(), "Run");
}

}  // namespace
}  // namespace engine
