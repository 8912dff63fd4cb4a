#include "game/services/UnlockHelper.h"

#include "engine/Runtime.h"
#include "game/services/UnlockButtonGroupButton.h"
#include "game/services/UnlockableButton.h"

namespace game {

void UnlockHelper::UnlockOneItemOnCurrentButtonGroup() {
  if (UnlockButtonGroupButton* group = UnlockButtonGroupButton::currentUnlockButtonGroup.get()) group->UnlockRandomButton();
}

void UnlockHelper::UnlockAllItemsOnCurrentButtonGroup() {
  if (UnlockButtonGroupButton* group = UnlockButtonGroupButton::currentUnlockButtonGroup.get()) group->UnlockAllButtons();
}

void UnlockHelper::UpdateAllUnlockableButtons() { StartRoutine(WaitAndUpdateButtons()); }

engine::Routine UnlockHelper::WaitAndUpdateButtons() {
  co_await engine::WaitSeconds(kRefreshDelaySeconds);
  // Items on panels that are hidden now are refreshed too, so they show the
  // right state when their panel opens.
  for (UnlockableButton* item : runtime().FindAll<UnlockableButton>(true)) item->UpdateButton();
  for (UnlockButtonGroupButton* group : runtime().FindAll<UnlockButtonGroupButton>(true)) group->UpdateMyState();
}

}  // namespace game
