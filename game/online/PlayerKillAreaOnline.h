#pragma once

#include "engine/Component.h"

namespace game {

// The catching area at an online character's front. Only the master client
// decides that a catch starts; every device then plays it from the message.
class PlayerKillAreaOnline : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
