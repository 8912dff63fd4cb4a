/*
 * Hands the press on to the map selection, which loads the arena; without one, no scene is loaded
 * and an error is logged.
 */
#include "game/menu/StartRandomGameButton.h"

#include "engine/Runtime.h"
#include "game/menu/MapSelectionManager.h"

namespace game {

void StartRandomGameButton::StartRandomNow() {
  if (MapSelectionManager* maps = MapSelectionManager::Instance.get()) {
    maps->LoadRandomAllowedMap();
  } else {
    runtime().log().Error("no arena list to start a match from");
  }
}

}  // namespace game
