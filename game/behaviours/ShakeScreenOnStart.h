#pragma once

#include "engine/Component.h"

namespace game {

// Shakes every screen shaker of the scene once, before its own first frame:
// an effect (the burst of a catch) carries it.
class ShakeScreenOnStart : public engine::Component {
 public:
  float shakeSeconds = 0.25f;  // typical 0.2 to 0.4
  float shakeAmount = 0.15f;   // units; a small shake, typical 0.1 to 0.3

  void Start() override;
};

}  // namespace game
