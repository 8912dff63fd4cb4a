#pragma once

#include "engine/Component.h"

namespace game {

// Before its first frame, turns its entity to a random whole number of
// degrees from 0 to 359.
class RandomStartRotation : public engine::Component {
 public:
  void Start() override;
};

}  // namespace game
