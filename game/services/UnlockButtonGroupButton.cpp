/*
 * Treats a list of unlockable items as one group, with IsLocked as the test behind both the hiding
 * and the random pick. Unlocking does not refresh this control; UpdateMyState has to be called
 * afterwards for it to disappear.
 */
#include "game/services/UnlockButtonGroupButton.h"

#include <algorithm>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "game/services/UnlockableButton.h"

namespace game {

bool UnlockButtonGroupButton::IsLocked(const engine::Ref<UnlockableButton>& item) { return item && !item->isUnlocked; }

void UnlockButtonGroupButton::Start() {
  if (disableIfAllUnlocked) UpdateMyState();
}

void UnlockButtonGroupButton::UpdateMyState() {
  // An empty list has nothing locked either, so it hides the control.
  if (std::any_of(unlockableButtons.begin(), unlockableButtons.end(), IsLocked)) return;
  entity().SetActive(false);
  if (optionalAlternativeObject) optionalAlternativeObject->SetActive(true);
}

void UnlockButtonGroupButton::UnlockRandomButton() {
  // Lets the loop below end: it needs at least one locked item to hit.
  if (std::none_of(unlockableButtons.begin(), unlockableButtons.end(), IsLocked)) return;
  const int count = static_cast<int>(unlockableButtons.size());
  for (;;) {
    // Draws that land on unlocked or vanished items are repeated, which keeps the odds equal: with
    // two of four items locked, each of the two is picked half the time.
    const engine::Ref<UnlockableButton>& item = unlockableButtons[static_cast<size_t>(runtime().random().Range(0, count))];
    if (IsLocked(item)) {
      item->UnlockButton();
      return;
    }
  }
}

void UnlockButtonGroupButton::UnlockAllButtons() {
  for (const engine::Ref<UnlockableButton>& item : unlockableButtons) {
    if (item) item->UnlockButton();
  }
}

}  // namespace game
