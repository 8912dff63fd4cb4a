#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace game {

// Scene loads and quitting for buttons. Waits are in scaled time, so they
// stand still while the game is frozen.
class LoadLevel : public engine::Component {
 public:
  static constexpr float kLoadDelaySeconds = 1.0f;
  static constexpr float kExitDelaySeconds = 0.5f;

  // The scene loads at the end of this frame.
  void LoadLevelNow(const std::string& levelName);
  engine::Routine WaitAndLoadLevel(std::string levelName);
  void ExitAppNow();
  engine::Routine WaitAndExitApp();
};

}  // namespace game
