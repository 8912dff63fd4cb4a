#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
}

namespace game {

// Circles another entity's position while keeping its own rotation, like a
// gondola on a wheel.
class OrbitAroundObject : public engine::Component {
 public:
  engine::Ref<engine::Entity> objectToOrbit;  // set in the scene; may go away, then it stands
  float initialRotation = 0.0f;              // degrees, taken before the first frame
  float speed = 15.0f;                       // degrees per second, counter-clockwise

  void Start() override;
  void Update() override;
};

}  // namespace game
