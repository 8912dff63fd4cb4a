#pragma once

#include "engine/Component.h"

namespace game {

// The catching area at a character's front: a trigger child of the
// character. Touching another character starts a catch.
class PlayerKillArea : public engine::Component {
 public:
  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
