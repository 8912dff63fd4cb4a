#pragma once

#include "engine/Component.h"
#include "engine/Routine.h"

namespace game {

// Pause operations that scenes bind to their controls. The time scale is the
// engine's one global value: there is no pause counter, the last writer wins.
class PauseUnpause : public engine::Component {
 public:
  void PauseGame();
  void UnpauseGame();
  // Switches between running and frozen after waitingTime real seconds.
  void SwitchPause(float waitingTime);
  // Waits in real time, so it also counts while the game is frozen; any
  // scale but exactly 0 counts as running.
  engine::Routine WaitAndSwitchPause(float waitingTime);
};

}  // namespace game
