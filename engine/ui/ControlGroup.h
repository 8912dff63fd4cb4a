#pragma once

#include "engine/Component.h"

namespace engine {

// Switches the input of every control in its entity's tree on or off at
// once: a screen shown over another sets the one beneath to not
// interactable, so neither a pointer nor the focus reaches it while it
// stays drawn and its components go on running.
class ControlGroup : public Component {
 public:
  bool interactable = true;

  // False when a group on the entity or above it is not interactable.
  static bool AllowsInput(const Entity& entity);
};

}  // namespace engine
