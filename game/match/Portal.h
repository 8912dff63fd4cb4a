#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
}

namespace game {

// A trigger that puts a character that enters it at the partner point; the
// character's teleport cool-down keeps the partner from sending it back.
class Portal : public engine::Component {
 public:
  engine::Ref<engine::Entity> otherPortal;  // set in the scene; may go away, then the portal does nothing
  std::string teleportSoundTemplate;        // played where a sent character comes out; empty: silent

  void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace game
