/*
 * Carries the stored switch into the toggle when the scene starts, and each later change of the
 * toggle back into the preferences and the match settings.
 */
#include "game/menu/AllowAllCrystalsToggle.h"

#include "engine/Runtime.h"
#include "engine/ui/Toggle.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/SavedChoice.h"

namespace game {

void AllowAllCrystalsToggle::Start() {
  engine::PreferenceStore& prefs = runtime().preferences();
  const SavedSwitch saved = ReadSavedSwitch(prefs, runtime().log(), kKey, true);
  // A repaired value is written back, so the store agrees with what the toggle is given.
  if (saved.repaired) prefs.SetInt(kKey, saved.on ? 1 : 0);
  if (engine::Toggle* toggle = myToggle.get()) toggle->SetIsOn(saved.on);
}

void AllowAllCrystalsToggle::HandleToggleSwitch() {
  const engine::Toggle* toggle = myToggle.get();
  if (!toggle) return;
  runtime().preferences().SetInt(kKey, toggle->IsOn() ? 1 : 0);
  if (PlayerCountManager* settings = PlayerCountManager::instance.get()) settings->allCrystals = toggle->IsOn();
}

}  // namespace game
