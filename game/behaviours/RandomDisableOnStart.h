#pragma once

#include "engine/Component.h"

namespace game {

// Before its first frame, keeps its entity with a chance or deactivates it
// for good: kept with probability (floor(chanceToStay) + 1) / 100 for values
// 0 to 99, never below 0, always from 99 up.
class RandomDisableOnStart : public engine::Component {
 public:
  float chanceToStay = 50.0f;  // percent

  void Start() override;
};

}  // namespace game
