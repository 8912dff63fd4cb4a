#pragma once

#include "engine/Component.h"

namespace game {

// Holds its entity's world turn about z at its start value. Turns about x and
// y do not exist in this flat game, so this keeps the whole rotation, like
// KeepInitialRotation.
class KeepZRotation : public engine::Component {
 public:
  float initialZRotation = 0.0f;  // world degrees, taken before the first frame

  void Start() override;
  void Update() override;
};

}  // namespace game
