/*
 * Compares the reported platform with three Apple ones at start and deactivates the entity on any
 * other, despite the narrower class name.
 */
#include "game/services/DisableButtonIfNotIOS.h"

#include "engine/Entity.h"
#include "game/services/CurrentPlatform.h"

namespace game {

void DisableButtonIfNotIOS::Start() {
  const services::Platform platform = CurrentPlatform(runtime());
  const bool apple = platform == services::Platform::MacOS || platform == services::Platform::IOS ||
                     platform == services::Platform::TvOS;
  if (!apple) entity().SetActive(false);
}

}  // namespace game
