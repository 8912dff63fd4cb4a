/*
 * Holds scaled time at 0 as the scene starts; a scaled wait would never finish there.
 */
#include "game/match/TimeManager.h"

#include "engine/Runtime.h"

namespace game {

void TimeManager::Start() { StartRoutine(PauseShortly()); }

engine::Routine TimeManager::PauseShortly() {
  runtime().time().SetTimeScale(0.0f);
  co_await engine::WaitRealtime(kFreezeRealSeconds);
  runtime().time().SetTimeScale(1.0f);
}

}  // namespace game
