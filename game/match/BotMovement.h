#pragma once

#include "engine/Component.h"

namespace game {

// Flips its character's gravity at random intervals. Its presence on a
// character is what marks the character as a bot for catching.
class BotMovement : public engine::Component {
 public:
  int botID = 0;
  float switchGravityT = 2.0f;  // seconds to the next attempt

  void Start() override;
  void Update() override;
};

}  // namespace game
