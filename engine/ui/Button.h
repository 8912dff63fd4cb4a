#pragma once

#include "engine/Component.h"
#include "engine/EventList.h"
#include "engine/Entity.h"
#include "engine/ui/ControlGroup.h"

namespace engine {

// A pressable control. A press reaches `onClick` only while the button is
// interactable and active (and no control group above it is switched off);
// the image beside it on the entity shows it and is where a pointer presses
// it.
class Button : public Component {
 public:
  bool interactable = true;
  EventList onClick;
  // Keyboard and gamepad focus: the visible control with the highest
  // priority takes the focus when nothing holds it; below 0 the control is
  // reached only by moving the focus to it (a pause button that a pad's
  // press must not hit by chance).
  int focusPriority = 0;

  // Called by input (a touch, a click, a focused Enter); false when ignored.
  bool Press() {
    if (!AcceptsInput()) return false;
    onClick.Invoke();
    return true;
  }
  bool AcceptsInput() const { return interactable && IsActiveAndEnabled() && ControlGroup::AllowsInput(entity()); }
};

}  // namespace engine
