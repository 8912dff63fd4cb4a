#include "game/audio/CountdownTicks.h"

#include <cmath>

#include "engine/Runtime.h"
#include "game/match/DeathManager.h"

namespace game {

void CountdownTicks::Update() {
  const DeathManager* match = DeathManager::instance.get();
  if (!match || !match->isTimedGame || match->gameHasEnded) return;
  const int shown = static_cast<int>(std::ceil(match->timeLeft));
  // The clock as first seen only sets where counting starts, so a match
  // that begins within the last seconds does not tick while it is frozen.
  const bool tick = seen_ && shown < shownSeconds_ && shown >= 1 && shown <= ticksFrom;
  seen_ = true;
  shownSeconds_ = shown;
  if (!tick) return;
  const std::string& sound =
      (shown <= lastTicksFrom && !lastTickSoundTemplate.empty()) ? lastTickSoundTemplate : tickSoundTemplate;
  if (!sound.empty()) runtime().Instantiate(sound, transform().Position());
}

}  // namespace game
