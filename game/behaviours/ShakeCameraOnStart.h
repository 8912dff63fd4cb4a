#pragma once

#include "engine/Component.h"

namespace game {

// Gives the level's camera a short shake before its first frame: an effect
// template (the paint burst of a catch) carries it.
class ShakeCameraOnStart : public engine::Component {
 public:
  float amplitudeUnits = 0.18f;
  float seconds = 0.25f;

  void Start() override;
};

}  // namespace game
