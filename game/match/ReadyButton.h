#pragma once

#include "engine/Component.h"

namespace game {

// The level's one-shot ready control: its press releases a match that the
// match controller holds frozen after the initial spawn, then the control
// goes away.
class ReadyButton : public engine::Component {
 public:
  bool readyWasSet = false;

  // Bound to the button's press; only the first call does anything.
  void SetReady();
};

}  // namespace game
