/*
 * Start launches a routine that sleeps for timeToWait, then has the runtime destroy the entity.
 */
#include "game/behaviours/WaitAndDestroy.h"

#include "engine/Runtime.h"

namespace game {

void WaitAndDestroy::Start() { StartRoutine(WaitAndRemove()); }

engine::Routine WaitAndDestroy::WaitAndRemove() {
  co_await engine::WaitSeconds(timeToWait);
  runtime().Destroy(entity());
}

}  // namespace game
