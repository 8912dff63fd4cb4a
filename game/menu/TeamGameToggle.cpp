/*
 * Carries the team choice from the store to the toggle and the registry at start, and from the
 * toggle to the registry and the store on each change. The registry takes its value from the
 * toggle in both cases.
 */
#include "game/menu/TeamGameToggle.h"

#include "engine/Runtime.h"
#include "engine/ui/Toggle.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/PlayerSelection.h"
#include "game/menu/SavedChoice.h"

namespace game {

void TeamGameToggle::Start() {
  myToggle = entity().GetComponent<engine::Toggle>();
  engine::PreferenceStore& prefs = runtime().preferences();
  const SavedSwitch saved = ReadSavedSwitch(prefs, runtime().log(), kTeamModeKey, false);
  // This comes before the toggle is tested, so a refused value is replaced in the store even on an
  // entity without one.
  if (saved.repaired) prefs.SetInt(kTeamModeKey, saved.on ? 1 : 0);
  engine::Toggle* toggle = myToggle.get();
  if (!toggle) return;
  if (saved.on) toggle->SetIsOn(true);
  if (PlayerCountManager* settings = PlayerCountManager::instance.get()) settings->isTeamGame = toggle->IsOn();
}

void TeamGameToggle::HandleToggleClick() {
  const engine::Toggle* toggle = myToggle.get();
  if (!toggle) return;
  // The registry is written before the figures are redrawn, so that their team glows follow the
  // new mode.
  if (PlayerCountManager* settings = PlayerCountManager::instance.get()) settings->isTeamGame = toggle->IsOn();
  runtime().preferences().SetInt(kTeamModeKey, toggle->IsOn() ? 1 : 0);
  if (auto* selection = runtime().FindFirst<PlayerSelection>()) selection->VisualizeSelectedPlayers();
  runtime().log().Info("toggle clicked");
}

}  // namespace game
