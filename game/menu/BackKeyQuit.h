#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/input/Input.h"

namespace engine {
class Button;
class Entity;
}  // namespace engine

namespace game {

// The back key of a scene (Escape, a pad's back button): it presses the
// first back button of the list that takes a press, so the screen on top is
// left first (and a scene's own quit button, last in the list, may ask
// before quitting); when none takes it, the application quits.
class BackKeyQuit : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Button>> backButtons;  // topmost screen's first; set in the scene

  // Runs in the frame the key goes down.
  void HandleBack();

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Input::Binding escape_ = 0;
  engine::Input::Binding padBack_ = 0;
};

}  // namespace game
