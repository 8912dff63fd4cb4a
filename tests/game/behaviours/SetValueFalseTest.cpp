/*
 * Uses a flag as a one-shot request: setting isOpen carries the animator from Closed to Flash, and
 * the behaviour on Flash clears the flag on entry. The second half enters states by name, to tell
 * the effect of Flash from that of another state.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "game/behaviours/SetValueFalse.h"

namespace game {
namespace {

TEST(SetValueFalse, ClearsItsParameterWhenItsStateIsEntered) {
  engine::Runtime runtime;
  engine::Animator* animator = nullptr;
  {
    engine::Runtime::CreationBatch batch(runtime);
    animator = &runtime.CreateEntity("panel").AddComponent<engine::Animator>();
    animator->AddState("Closed");
    animator->AddState("Idle");
    auto clear = std::make_unique<SetValueFalse>();
    clear->parameterName = "isOpen";
    animator->AddState("Flash").behaviours.push_back(std::move(clear));
    engine::AnimatorTransition open;
    // The transition leaves from Closed alone, so isOpen can later be set in Idle without the
    // animator moving on.
    open.from = "Closed";
    open.to = "Flash";
    open.conditions.push_back({.parameter = "isOpen", .boolValue = true});
    animator->AddTransition(open);
  }
  animator->SetBool("other", true);

  // Transition, entry and clearing all happen inside this call; the flag is false again by the
  // time it returns.
  animator->SetBool("isOpen", true);
  EXPECT_EQ(animator->CurrentState(), "Flash") << "the flag took the transition";
  EXPECT_FALSE(animator->GetBool("isOpen"));
  EXPECT_TRUE(animator->GetBool("other")) << "only the named parameter";

  animator->Play("Idle");
  animator->SetBool("isOpen", true);
  animator->Play("Idle");
  EXPECT_TRUE(animator->GetBool("isOpen")) << "another state leaves it alone";
  animator->Play("Flash");
  EXPECT_FALSE(animator->GetBool("isOpen")) << "playing the state by name counts as entering it";
}

}  // namespace
}  // namespace game
