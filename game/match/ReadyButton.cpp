#include "game/match/ReadyButton.h"

#include "engine/Runtime.h"

namespace game {

void ReadyButton::SetReady() {
  if (readyWasSet) return;
  runtime().time().SetTimeScale(1.0f);
  readyWasSet = true;
  entity().SetActive(false);
}

}  // namespace game
