/*
 * Start launches a routine that looks for the Animator only after the wait; an entity without one
 * at that moment is left alone.
 */
#include "game/behaviours/WaitAndDisableAnimator.h"

#include "engine/Entity.h"
#include "engine/animation/Animator.h"

namespace game {

void WaitAndDisableAnimator::Start() { StartRoutine(WaitAndDisable()); }

engine::Routine WaitAndDisableAnimator::WaitAndDisable() {
  co_await engine::WaitSeconds(secondsToWait);
  if (auto* animator = entity().GetComponent<engine::Animator>()) animator->SetEnabled(false);
}

}  // namespace game
