/*
 * Flips one arena's permission through MapSelectionManager and keeps the check mark and cross in
 * line with it. A press reads the current state, asks for the opposite and shows the new state
 * only if the manager accepts it. After a refusal the images are set from the manager again, and a
 * refused attempt to forbid also brings up a hint for a few seconds.
 */
#include "game/menu/MapSelectionButton.h"

#include "engine/Entity.h"
#include "game/menu/MapSelectionManager.h"

namespace game {

void MapSelectionButton::Start() { CheckMapAllowed(); }

void MapSelectionButton::CheckMapAllowed() {
  const MapSelectionManager* maps = MapSelectionManager::Instance.get();
  // Without a manager the arena shows as not allowed.
  ShowAllowed(maps && maps->IsAllowed(mapManagerMapID));
}

void MapSelectionButton::SwitchMapSelection() {
  const MapSelectionManager* maps = MapSelectionManager::Instance.get();
  AllowThisMap(!(maps && maps->IsAllowed(mapManagerMapID)));
}

void MapSelectionButton::AllowThisMap(bool value) {
  MapSelectionManager* maps = MapSelectionManager::Instance.get();
  if (!maps) return;
  if (!maps->SetAllowedGameScene(mapManagerMapID, value)) {
    CheckMapAllowed();
    if (!value) {
      // A second refusal shows the hint for its full time again.
      StopRoutine(refusal_);
      refusal_ = StartRoutine(ShowRefusal());
    }
    return;
  }
  ShowAllowed(value);
}

void MapSelectionButton::ShowAllowed(bool allowed) {
  if (engine::Entity* check = checkMarkImage.get()) check->SetActive(allowed);
  if (engine::Entity* cross = crossImage.get()) cross->SetActive(!allowed);
}

engine::Routine MapSelectionButton::ShowRefusal() {
  engine::Entity* hint = refusalHint.get();
  if (!hint) co_return;
  hint->SetActive(true);
  co_await engine::WaitRealtime(kRefusalSeconds);
  // Fetched again because the hint may have been destroyed during the wait.
  if (engine::Entity* shown = refusalHint.get()) shown->SetActive(false);
}

}  // namespace game
