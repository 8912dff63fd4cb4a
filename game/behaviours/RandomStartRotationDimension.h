#pragma once

#include "engine/Component.h"

namespace game {

// Before its first frame, turns its entity to a random angle in a range.
class RandomStartRotationDimension : public engine::Component {
 public:
  float minZRotation = -30.0f;  // degrees
  float maxZRotation = 30.0f;   // degrees

  void Start() override;
};

}  // namespace game
