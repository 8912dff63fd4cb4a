#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class ControlGroup;
class Entity;
}  // namespace engine

namespace game::content {

// The menu's screens: the setup, and one screen at a time shown over it
// (colours, arenas, the question before quitting). The setup beneath stays
// drawn and its components go on running, but no pointer or focus reaches
// it while a screen is shown.
class MenuScreens : public engine::Component {
 public:
  engine::Ref<engine::ControlGroup> setup;
  engine::Ref<engine::Entity> colours;
  engine::Ref<engine::Entity> arenas;
  engine::Ref<engine::Entity> question;

  // Shows the screen (one of the three) over the setup; nullptr goes back
  // to the setup.
  void Show(engine::Entity* screen);
  // The screen shown over the setup, or nullptr.
  engine::Entity* Shown() const;
};

}  // namespace game::content
