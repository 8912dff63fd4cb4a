#pragma once

#include "engine/Component.h"
#include "engine/EventList.h"
#include "engine/Entity.h"
#include "engine/ui/ControlGroup.h"

namespace engine {

// A pressable control. A press reaches `onClick` only while the button is
// interactable and active (and no control group above it is switched off);
// the image beside it on the entity shows it.
class Button : public Component {
 public:
  bool interactable = true;
  EventList onClick;

  // Called by input (a touch, a click, a seat's key); false when ignored.
  bool Press() {
    if (!AcceptsInput()) return false;
    onClick.Invoke();
    return true;
  }
  bool AcceptsInput() const { return interactable && IsActiveAndEnabled() && ControlGroup::AllowsInput(entity()); }
};

}  // namespace engine
