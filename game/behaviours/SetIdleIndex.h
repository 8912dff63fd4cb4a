#pragma once

#include "engine/animation/Animator.h"

namespace game {

// Picks one of several idle variants when its animation state is entered:
// the int "IdleIndex" becomes a random whole number from 0 up to, not
// including, maxIndex.
class SetIdleIndex : public engine::StateBehaviour {
 public:
  int maxIndex = 1;  // set with the controller's states; 1 or less always gives 0

  void OnStateEnter(engine::Animator& animator) override;
};

}  // namespace game
