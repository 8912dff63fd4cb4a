#pragma once

#include "engine/Component.h"

namespace game {

// The level's one-shot ready control: its press releases a match that the
// match controller holds frozen after the initial spawn, then the control
// goes away. Players press early: a press that comes while the characters
// are still being placed is kept and applied once the spawn is over (the
// spawn's last step freezes time, which would otherwise swallow it).
class ReadyButton : public engine::Component {
 public:
  bool readyWasSet = false;

  // Bound to the button's press; only the first call does anything.
  void SetReady();

  void Update() override;

 private:
  // Time runs from here on; the control goes away.
  void Release();

  bool pressKept_ = false;  // pressed during the initial spawn
};

}  // namespace game
