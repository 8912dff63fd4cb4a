#pragma once

// What the benchmarks that time a flip share: the living character of a
// seat, whether it can flip now, and a clock on every physics step.

#include <functional>

#include "engine/Component.h"
#include "engine/Runtime.h"
#include "game/match/PlayerMovement.h"

namespace bench {

// The seat's character still in the match, or null.
inline game::PlayerMovement* CharacterOfSeat(engine::Runtime& rt, int seat) {
  for (game::PlayerMovement* c : rt.FindAll<game::PlayerMovement>()) {
    if (c->playerID == seat && !c->isDead) return c;
  }
  return nullptr;
}

inline bool CanFlip(const game::PlayerMovement* c) {
  return c && c->isGrounded && c->canMove && c->isFree && !c->isDead;
}

// Times every physics step, for the wait from a flip to the step that moves it.
class StepClock : public engine::Component {
 public:
  std::function<void()> onStep;
  void FixedUpdate() override {
    if (onStep) onStep();
  }
};

}  // namespace bench
