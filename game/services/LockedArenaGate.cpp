#include "game/services/LockedArenaGate.h"

#include "game/menu/MapSelectionButton.h"
#include "game/menu/MapSelectionManager.h"
#include "game/services/UnlockableButton.h"

namespace game {

void LockedArenaGate::Start() {
  // The lock's own item may still sleep on a hidden screen: read its
  // stored state now.
  if (lock) lock->UpdateButton();
  wasUnlocked_ = lock && lock->IsButtonUnlocked();
  if (lock && !wasUnlocked_) Allow(false);
}

void LockedArenaGate::Update() {
  if (!lock || wasUnlocked_ || !lock->IsButtonUnlocked()) return;
  wasUnlocked_ = true;
  Allow(true);
}

void LockedArenaGate::Allow(bool allowed) {
  MapSelectionManager* maps = MapSelectionManager::Instance.get();
  MapSelectionButton* button = mapButton.get();
  if (!maps || !button) return;
  // Quietly: the registry refuses to forbid its last allowed arena, and a
  // refusal here is no player's press to answer.
  if (maps->IsAllowed(button->mapManagerMapID) != allowed) maps->SetAllowedGameScene(button->mapManagerMapID, allowed);
  button->CheckMapAllowed();
}

}  // namespace game
