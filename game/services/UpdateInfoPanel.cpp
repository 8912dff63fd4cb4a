/*
 * Waits, then opens the panel on its entity, unless the preference already holds a nonzero value.
 */
#include "game/services/UpdateInfoPanel.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "game/behaviours/AnimationManager.h"

namespace game {

void UpdateInfoPanel::Start() {
  if (runtime().preferences().GetInt(preferenceUpdateString, 0) != 0) return;
  StartRoutine(WaitAndOpen());
}

engine::Routine UpdateInfoPanel::WaitAndOpen() {
  co_await engine::WaitSeconds(initialWaitingTime);
  if (AnimationManager* panel = entity().GetComponent<AnimationManager>()) panel->OpenPanel();
  // Written after the wait, so a run that ends sooner leaves the preference unset.
  runtime().preferences().SetInt(preferenceUpdateString, 1);
}

}  // namespace game
