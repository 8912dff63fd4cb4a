#pragma once

#include "engine/Component.h"

namespace game {

// Shakes its own entity (the camera carries it) about the world origin: a
// random offset in a ball of `shakeAmount` every frame while `shakeTime`
// lasts, then back to the origin. Outside a shake the entity sits at the
// origin.
class ScreenShaker : public engine::Component {
 public:
  float shakeTime = 0.0f;        // seconds of shake left
  float shakeAmount = 0.7f;      // units, radius of the offset
  float decreaseFactor = 1.0f;   // shake seconds used up per second

  // Starts, or starts again, a shake of `value` seconds and `amount` units.
  void ShakeScreen(float value, float amount) {
    shakeTime = value;
    shakeAmount = amount;
  }

  void Start() override;
  void Update() override;
};

}  // namespace game
