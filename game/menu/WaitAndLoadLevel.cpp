/*
 * Starts one routine that is suspended for kWaitSeconds, while frames go on, and then asks for
 * levelToLoad.
 */
#include "game/menu/WaitAndLoadLevel.h"

#include "engine/Runtime.h"

namespace game {

void WaitAndLoadLevel::Start() { StartRoutine(WaitAndLoad()); }

engine::Routine WaitAndLoadLevel::WaitAndLoad() {
  co_await engine::WaitSeconds(kWaitSeconds);
  runtime().LoadScene(levelToLoad);
}

}  // namespace game
