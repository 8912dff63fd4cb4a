/*
 * Writes the global time scale, at once or after a real-time wait.
 */
#include "game/match/PauseUnpause.h"

#include "engine/Runtime.h"

namespace game {

void PauseUnpause::PauseGame() { runtime().time().SetTimeScale(0.0f); }

void PauseUnpause::UnpauseGame() { runtime().time().SetTimeScale(1.0f); }

void PauseUnpause::SwitchPause(float waitingTime) { StartRoutine(WaitAndSwitchPause(waitingTime)); }

engine::Routine PauseUnpause::WaitAndSwitchPause(float waitingTime) {
  co_await engine::WaitRealtime(waitingTime);
  engine::Time& time = runtime().time();
  // The scale is read after the wait, so a pause or resume made meanwhile decides which way this
  // switches.
  time.SetTimeScale(time.TimeScale() == 0.0f ? 1.0f : 0.0f);
}

}  // namespace game
