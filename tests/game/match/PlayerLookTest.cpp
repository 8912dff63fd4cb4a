/*
 * Follows the look's animator through a landing and a flip, comparing its state names with what
 * the physics reports for the same character.
 */
#include "game/match/PlayerLook.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/Animator.h"
#include "game/content/CharacterLook.h"
#include "tests/game/MatchFixture.h"

namespace game {
namespace {

TEST(PlayerLook, AFlipStretchesTheLookAndALandingAfterAFallSquashesIt) {
  MatchFixture f;
  PlayerMovement& runner = f.Drop(0, {0.0f, 6.0f});
  f.Frames(1);
  engine::Animator* look = runner.entity().GetComponent<PlayerLook>()->lookAnimator.get();
  ASSERT_NE(look, nullptr);
  ASSERT_TRUE(f.FramesUntil([&] { return runner.isGrounded; }, 2.0f)) << "dropped from the air, it lands";
  f.Frames(1);
  EXPECT_EQ(look->CurrentState(), "Land");
  ASSERT_TRUE(f.FramesUntil([&] { return look->CurrentState() == "Still"; }, 0.5f)) << "the squash is short";
  // The flip is triggered from the ground, so the test makes sure of contact again after waiting
  // for the squash to end; a refused switch would leave the animator without a "Flip".
  ASSERT_TRUE(f.FramesUntil([&] { return runner.isGrounded; }, 1.0f));
  runner.SwitchGravity();
  f.Frames(1);
  EXPECT_EQ(look->CurrentState(), "Flip");
  // Only the picture: the body the physics moves keeps its scale.
  EXPECT_FLOAT_EQ(std::fabs(runner.transform().localScale.x), 1.0f);
}

}  // namespace
}  // namespace game
