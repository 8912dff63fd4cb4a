#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class TextLabel;
}

namespace game {

// The end screen's countdown: once started it counts down in game time,
// shows "Back to menu in " and the whole seconds left, then leaves the room.
class ReturnToMenuText : public engine::Component {
 public:
  float timeLeft = 9.0f;  // seconds
  bool countdownStarted = false;
  engine::Ref<engine::TextLabel> myTextLabel;  // its own entity's label, taken before the first frame

  // Starts the countdown once; later calls do nothing.
  void StartCountdown();
  engine::Routine CountDownAndReturnToMenu();

  void Start() override;
};

}  // namespace game
