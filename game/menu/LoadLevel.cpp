/*
 * Passes scene loads and quit requests to the runtime, at once or after a fixed wait.
 */
#include "game/menu/LoadLevel.h"

#include "engine/Runtime.h"

namespace game {

void LoadLevel::LoadLevelNow(const std::string& levelName) { runtime().LoadScene(levelName); }

// The name is taken by value so that the routine owns it across the wait; a reference could dangle
// by then.
engine::Routine LoadLevel::WaitAndLoadLevel(std::string levelName) {
  co_await engine::WaitSeconds(kLoadDelaySeconds);
  LoadLevelNow(levelName);
}

void LoadLevel::ExitAppNow() { runtime().RequestQuit(); }

engine::Routine LoadLevel::WaitAndExitApp() {
  co_await engine::WaitSeconds(kExitDelaySeconds);
  ExitAppNow();
}

}  // namespace game
