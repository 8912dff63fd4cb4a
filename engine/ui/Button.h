#pragma once

#include "engine/Component.h"
#include "engine/EventList.h"

namespace engine {

// A pressable control. A press reaches `onClick` only while the button is
// interactable and active; the image beside it on the entity shows it.
class Button : public Component {
 public:
  bool interactable = true;
  EventList onClick;

  // Called by input (a touch, a click, a seat's key); false when ignored.
  bool Press() {
    if (!interactable || !IsActiveAndEnabled()) return false;
    onClick.Invoke();
    return true;
  }
};

}  // namespace engine
