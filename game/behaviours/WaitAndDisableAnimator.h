#pragma once

#include "engine/Component.h"

namespace game {

// Switches the entity's animation controller off a while after its first
// frame; the entity keeps the pose it has then.
class WaitAndDisableAnimator : public engine::Component {
 public:
  float secondsToWait = 5.0f;  // scaled seconds

  void Start() override;

 private:
  engine::Routine WaitAndDisable();
};

}  // namespace game
