#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Animator;
}

namespace game {

class PlayerMovement;

// The character's squash and stretch: it watches its own movement and plays
// "Flip" on the look's animator when gravity switches and "Land" when the
// character touches ground after a fall. Only the picture changes.
class PlayerLook : public engine::Component {
 public:
  // The animator of the character's look (a child of the character).
  engine::Ref<engine::Animator> lookAnimator;
  // A fall shorter than this lands without a squash.
  float minAirSeconds = 0.12f;

  void Start() override;
  void Update() override;

 private:
  engine::Ref<PlayerMovement> movement_;
  bool wasSwitched_ = false;
  bool wasGrounded_ = true;
  float airSeconds_ = 0.0f;
};

}  // namespace game
