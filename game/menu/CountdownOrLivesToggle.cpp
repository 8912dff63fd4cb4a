/*
 * Ties a menu toggle to a play mode and keeps the chosen mode in the preference store. At start,
 * the toggle whose mode matches the stored name selects itself; later, a toggle that is switched
 * on does the same and then has GameTimeSelection refresh for the new mode. Selecting writes the
 * mode to PlayerCountManager, switches the toggle on and saves the name.
 */
#include "game/menu/CountdownOrLivesToggle.h"

#include <array>

#include "engine/Runtime.h"
#include "engine/ui/Toggle.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/GameTimeSelection.h"
#include "game/menu/SavedChoice.h"

namespace game {

std::string_view CountdownOrLivesToggle::ModeName(PlayModeSelection mode) {
  return mode == PlayModeSelection::Lives ? "Lives" : "Countdown";
}

void CountdownOrLivesToggle::Start() {
  myToggle = entity().GetComponent<engine::Toggle>();
  engine::PreferenceStore& prefs = runtime().preferences();
  const std::string_view countdown = ModeName(PlayModeSelection::Countdown);
  const std::array<std::string_view, 2> names = {countdown, ModeName(PlayModeSelection::Lives)};
  std::string stored;
  if (myPlayMode == PlayModeSelection::Countdown) {
    // A stored text that names no mode opens on countdown, the default: this
    // toggle says so once and takes it (saving it, which repairs the store).
    stored = ReadSavedName(prefs, runtime().log(), PREFSTRING, countdown, names).value;
  } else {
    // A text that names no mode simply fails the comparison below, so this toggle stays unselected
    // and leaves the repair to the countdown one.
    stored = prefs.GetString(PREFSTRING, countdown);
  }
  if (stored == ModeName(myPlayMode)) SetMyPlaymodeAsPlaymode();
}

void CountdownOrLivesToggle::SetMyPlaymodeAsPlaymode() {
  if (PlayerCountManager* settings = PlayerCountManager::instance.get()) settings->selectedPlayMode = myPlayMode;
  runtime().log().Info("selected mode: " + std::string(ModeName(myPlayMode)));
  if (engine::Toggle* toggle = myToggle.get()) toggle->SetIsOn(true);
  SavePlayMode();
}

void CountdownOrLivesToggle::SavePlayMode() { runtime().preferences().SetString(PREFSTRING, ModeName(myPlayMode)); }

void CountdownOrLivesToggle::OnToggleChanged() {
  const engine::Toggle* toggle = myToggle.get();
  // A change to off is ignored; otherwise the toggle being left would save its own mode over the
  // new one.
  if (!toggle || !toggle->IsOn()) return;
  SetMyPlaymodeAsPlaymode();
  // The mode has to be set before this call, because UpdateGameTimeValues reads selectedPlayMode
  // to pick the slider.
  if (auto* times = runtime().FindFirst<GameTimeSelection>()) times->UpdateGameTimeValues();
}

}  // namespace game
