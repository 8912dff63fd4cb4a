#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "engine/input/Input.h"

namespace engine {
class Entity;
}

namespace game {

class ReadyButton;

// The level's pause: Escape, a gamepad's start button, the pause button and
// a lost window focus pause a running match through the PauseUnpause on
// the same entity and show the pause panel; the same keys or the panel's
// button resume it. A match that has not been released by its ready button,
// or that has ended, is not paused (its time scale belongs to the match
// controller and the ready button then).
class PauseControl : public engine::Component {
 public:
  engine::Ref<engine::Entity> pausePanel;      // shown while paused here
  engine::Ref<ReadyButton> readyButton;        // the level's; may be inactive
  bool pauseOnFocusLoss = true;

  bool CanPause() const;
  bool IsPausedHere() const { return pausedHere_; }
  void Pause();
  void Resume();
  void TogglePause();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  bool pausedHere_ = false;
  engine::Input::Binding escape_ = 0;
  engine::Input::Binding start_ = 0;
  engine::Event<>::Subscription focus_ = 0;
};

}  // namespace game
