#pragma once

#include <string>

#include "engine/animation/Animator.h"

namespace game {

// Clears a bool parameter when its animation state is entered, for instance
// so that a panel that opens on "isOpen" can open again after it has played.
class SetValueFalse : public engine::StateBehaviour {
 public:
  std::string parameterName;  // set with the controller's states

  void OnStateEnter(engine::Animator& animator) override;
};

}  // namespace game
