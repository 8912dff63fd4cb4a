#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class Entity;
}  // namespace engine

namespace game {

// The back key of a scene (Escape, a pad's back button): it goes back one
// step, and from the scene itself it quits the application. A screen shown
// over the scene is left first, through its own back button; with a
// confirmation panel the quit asks first, and the back key again answers no.
class BackKeyQuit : public engine::Component {
 public:
  // The back buttons of the screens over the scene, topmost first; the back
  // key presses the first one that is shown.
  std::vector<engine::Ref<engine::Button>> backButtons;
  engine::Ref<engine::Entity> confirmPanel;  // may be empty: quit at once

  void HandleBack();
  // The confirmation panel's answers.
  void ConfirmQuit();
  void CancelQuit();
};

}  // namespace game
