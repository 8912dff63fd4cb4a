/*
 * Checks that a button on a panel can set the isOpen flag of the Animator on the same entity. The
 * animator is added late on purpose, to show that the control looks it up on each call.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Button.h"
#include "game/behaviours/ButtonAnimationControl.h"

namespace game {
namespace {

TEST(ButtonAnimationControl, OpensAndClosesThePanelOfItsOwnEntity) {
  engine::Runtime runtime;
  engine::Entity& panel = runtime.CreateEntity("panel");
  auto& control = panel.AddComponent<ButtonAnimationControl>();
  auto& button = panel.AddComponent<engine::Button>();
  button.onClick.Add([&control] { control.SetAnimatorIsOpen(true); });

  control.SetAnimatorIsOpen(true);  // no controller yet: nothing to set, nothing breaks
  auto& animator = panel.AddComponent<engine::Animator>();
  // The earlier call is not remembered and replayed once an animator appears.
  EXPECT_FALSE(animator.GetBool("isOpen"));
  ASSERT_TRUE(button.Press());
  EXPECT_TRUE(animator.GetBool("isOpen")) << "the controller is looked up at the call";
  control.SetAnimatorIsOpen(false);
  EXPECT_FALSE(animator.GetBool("isOpen"));
}

}  // namespace
}  // namespace game
