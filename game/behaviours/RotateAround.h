#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace game {

// Turns its entity by a fixed angle every frame: the turning rate follows the
// frame rate and goes on while the game is paused. The game is flat, so only
// the z part of `direction` turns anything.
class RotateAround : public engine::Component {
 public:
  engine::Vec3 direction;  // Euler angles in degrees per frame, before `speed`
  float speed = 5.0f;

  void Update() override;
};

}  // namespace game
