/*
 * Wipes the stored preferences and flushes them before afterDeleting runs, so its listeners
 * already find the defaults.
 */
#include "game/services/DeleteAllPreferences.h"

#include "engine/Runtime.h"

namespace game {

void DeleteAllPreferences::Start() {
  if (!askFirst) DeleteEverything();
}

void DeleteAllPreferences::DeleteEverything() {
  engine::Runtime& rt = runtime();
  rt.preferences().DeleteAll();
  rt.preferences().Flush();
  rt.log().Info("every stored setting was deleted");
  afterDeleting.Invoke();
}

void DeleteAllPreferences::Confirm() {
  // A panel that is inactive or disabled ignores the press, so it cannot start a wipe.
  if (!IsActiveAndEnabled()) return;
  runtime().Destroy(entity());
  DeleteEverything();
}

void DeleteAllPreferences::Cancel() {
  if (!IsActiveAndEnabled()) return;
  runtime().Destroy(entity());
}

}  // namespace game
