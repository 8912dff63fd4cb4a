#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/input/Input.h"
#include "engine/input/Keys.h"

namespace engine {
class Entity;
}

namespace game {

// Shows and hides an entity with a key (F3 for the frame-time counter).
class ToggleOnKey : public engine::Component {
 public:
  engine::Key key = engine::Key::F3;
  engine::Ref<engine::Entity> target;  // may be empty once it is gone

  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Input::Binding binding_ = 0;
};

}  // namespace game
