#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Rigidbody;
}

namespace game {

// Caps the speed of its entity's body once a frame (between two frames the
// physics may go faster).
class LimitVelocity : public engine::Component {
 public:
  float maxVelocityMagnitude = 5.0f;      // units per second
  engine::Ref<engine::Rigidbody> myRigidbody;  // found before the first frame; may be empty

  void Start() override;
  void Update() override;
};

}  // namespace game
