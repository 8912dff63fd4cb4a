#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
}

namespace game {

// Removes an entity of the scene when its button is pressed.
class DestroyObjectButton : public engine::Component {
 public:
  engine::Ref<engine::Entity> objectToDestroy;  // set in the scene; nothing happens once it is gone

  void DestroyObject();
};

}  // namespace game
