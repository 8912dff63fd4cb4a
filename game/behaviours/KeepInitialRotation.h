#pragma once

#include "engine/Component.h"

namespace game {

// Holds its entity at the world rotation it started with, whatever its
// parent does.
class KeepInitialRotation : public engine::Component {
 public:
  float initialRotation = 0.0f;  // world degrees, taken before the first frame

  void Start() override;
  void Update() override;
};

}  // namespace game
