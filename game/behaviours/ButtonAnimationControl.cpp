/*
 * Writes the caller's value straight to the controller's "isOpen" and keeps no state between
 * calls.
 */
#include "game/behaviours/ButtonAnimationControl.h"

#include "engine/Entity.h"
#include "engine/animation/Animator.h"

namespace game {

void ButtonAnimationControl::SetAnimatorIsOpen(bool value) {
  if (auto* animator = entity().GetComponent<engine::Animator>()) animator->SetBool("isOpen", value);
}

}  // namespace game
