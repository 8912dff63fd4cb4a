/*
 * Asks the runtime's system services first, so a registered service can override the built-in
 * platform.
 */
#include "game/services/CurrentPlatform.h"

#include "engine/Runtime.h"

namespace game {

services::Platform CurrentPlatform(const engine::Runtime& runtime) {
  const services::SystemServices* system = runtime.FindService<services::SystemServices>();
  return system ? system->CurrentPlatform() : services::RunningPlatform();
}

}  // namespace game
