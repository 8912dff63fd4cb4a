/*
 * Restarts by asking the runtime for the active scene by its name.
 */
#include "game/menu/RestartLevel.h"

#include "engine/Runtime.h"

namespace game {

void RestartLevel::RestartNow() { runtime().LoadScene(runtime().ActiveSceneName()); }

}  // namespace game
