/*
 * Compares the movement's flags with the copies from the frame before and plays an animation on a
 * change.
 */
#include "game/match/PlayerLook.h"

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "game/match/PlayerMovement.h"

namespace game {

void PlayerLook::Start() {
  movement_ = entity().GetComponent<PlayerMovement>();
  if (const PlayerMovement* m = movement_.get()) {
    // Copying the current flags here keeps the first Update from playing Flip for a character that
    // starts out switched.
    wasSwitched_ = m->gravitySwitched;
    wasGrounded_ = m->isGrounded;
  }
}

void PlayerLook::Update() {
  const PlayerMovement* m = movement_.get();
  engine::Animator* look = lookAnimator.get();
  if (!m || !look) return;
  if (m->gravitySwitched != wasSwitched_) {
    wasSwitched_ = m->gravitySwitched;
    look->Play("Flip");
  }
  if (!m->isGrounded) {
    airSeconds_ += runtime().time().DeltaTime();
  } else {
    if (!wasGrounded_ && airSeconds_ >= minAirSeconds) look->Play("Land");
    airSeconds_ = 0.0f;
  }
  wasGrounded_ = m->isGrounded;
}

}  // namespace game
