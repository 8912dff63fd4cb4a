#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace game {

// Moves on to another scene a moment after its own scene starts (a splash
// screen); the wait is in scaled time.
class WaitAndLoadLevel : public engine::Component {
 public:
  static constexpr float kWaitSeconds = 1.5f;

  std::string levelToLoad;  // set in the scene

  void Start() override;

 private:
  engine::Routine WaitAndLoad();
};

}  // namespace game
