#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace game {

// Moves back and forth between its start position and `distance` units up
// (or right), in phase with the run's game clock, so it stands still while
// the game is paused.
class MovingPlatform : public engine::Component {
 public:
  engine::Vec3 initialPosition;       // taken before the first frame
  bool movingVertically = true;       // along y, else along x
  float speed = 4.0f;                 // units of travel per second of game time
  float distance = 30.0f;             // units
  float startOffset = 0.0f;           // units along the travel; random when randomizeStartOffset
  bool randomizeStartOffset = true;

  void Start() override;
  void Update() override;
};

}  // namespace game
