/*
 * Checks the platform once, at start; a matching entity keeps its active state unchanged.
 */
#include "game/services/DisableIfNotAndroid.h"

#include "engine/Entity.h"
#include "game/services/CurrentPlatform.h"

namespace game {

void DisableIfNotAndroid::Start() {
  if (CurrentPlatform(runtime()) != services::Platform::Android) entity().SetActive(false);
}

}  // namespace game
