#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace game {

// Drifts its entity along a direction of its own axes, with a boost that
// wears off.
class MoveInDirection : public engine::Component {
 public:
  engine::Vec3 direction;              // in the entity's own axes; its length scales the speed
  float speed = 0.0f;                  // units per second along direction
  float temporarySpeedBoost = 0.0f;    // units per second, decays to 0
  float speedBoostReduction = 2.0f;    // boost lost per second

  void AddTemporarySpeedBoost(float value) { temporarySpeedBoost += value; }

  void Update() override;
};

}  // namespace game
