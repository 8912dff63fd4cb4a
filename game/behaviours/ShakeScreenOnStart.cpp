/*
 * Passes its duration and strength to each shaker found, replacing a shake already in progress.
 */
#include "game/behaviours/ShakeScreenOnStart.h"

#include "engine/Runtime.h"
#include "game/behaviours/ScreenShaker.h"

namespace game {

void ShakeScreenOnStart::Start() {
  for (ScreenShaker* shaker : runtime().FindAll<ScreenShaker>()) shaker->ShakeScreen(shakeSeconds, shakeAmount);
}

}  // namespace game
