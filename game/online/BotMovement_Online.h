#pragma once

#include "engine/Component.h"

namespace game {

// Flips an online bot's gravity at random intervals, on the master client
// only; on the other devices it does nothing. Its presence on a character is
// what marks the character as a bot.
class BotMovement_Online : public engine::Component {
 public:
  int botID = 0;                // bot index, written by the match controller
  float switchGravityT = 2.0f;  // seconds to the next attempt; drawn before the first frame

  void Start() override;
  void Update() override;
};

}  // namespace game
