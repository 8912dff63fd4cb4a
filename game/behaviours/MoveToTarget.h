#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
}

namespace game {

// Heads straight for a target entity at a steady speed and stops on it.
class MoveToTarget : public engine::Component {
 public:
  engine::Ref<engine::Entity> target;  // set in the scene; may go away, then it stands
  float speed = 0.0f;                  // units per second

  void Update() override;
};

}  // namespace game
