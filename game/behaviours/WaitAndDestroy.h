#pragma once

#include "engine/Component.h"

namespace game {

// Removes its own entity a while after its first frame (effects, popups).
class WaitAndDestroy : public engine::Component {
 public:
  float timeToWait = 1.0f;  // scaled seconds

  void Start() override;

 private:
  engine::Routine WaitAndRemove();
};

}  // namespace game
