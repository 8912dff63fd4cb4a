#pragma once

#include "engine/Component.h"

namespace game {

// Lets a button open or close the panel on its own entity through the
// controller's "isOpen".
class ButtonAnimationControl : public engine::Component {
 public:
  // The controller is looked up at every call; without one nothing happens.
  void SetAnimatorIsOpen(bool value);
};

}  // namespace game
