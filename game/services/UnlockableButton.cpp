/*
 * Keeps a menu item's lock state in step with the preferences: UpdateButton reads it, UnlockButton
 * writes it, and both end in Show, which applies it.
 */
#include "game/services/UnlockableButton.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"

namespace game {

void UnlockableButton::Awake() {
  myButton = entity().GetComponent<engine::Button>();
  UpdateButton();
}

void UnlockableButton::UpdateButton() {
  // unlockedFromStart wins over the stored value and is not written back.
  const bool unlocked = runtime().preferences().GetInt(unlockableStringID, 0) == 1 || unlockedFromStart;
  Show(unlocked);
}

void UnlockableButton::UnlockButton() {
  runtime().preferences().SetInt(unlockableStringID, 1);
  Show(true);
}

void UnlockableButton::Show(bool unlocked) {
  if (myButton) myButton->interactable = unlocked;
  isUnlocked = unlocked;
  if (unlockButtonObject) unlockButtonObject->SetActive(!unlocked);
}

}  // namespace game
