#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

// Before its first frame, sets the speed of every drifting entity with the
// tag: those in the scene, active or not, and those that templates make from
// then on, for as long as the runtime lives (as a change to a loaded
// template would last).
class SetMoveInDirectionSpeed : public engine::Component {
 public:
  float newSpeed = 14.0f;  // units per second
  std::string entityTag = "Player";

  void Start() override;
};

}  // namespace game
