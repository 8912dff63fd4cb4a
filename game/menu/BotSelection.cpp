/*
 * Restores the two saved bot choices when the scene starts, then passes each change of the slider
 * or toggle on to the preferences, the match settings and the line-up of figures. Start writes the
 * settings directly and leaves the toggle itself to a delayed routine. Update runs alongside and
 * overrides the switch while there is a single player.
 */
#include "game/menu/BotSelection.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/PlayerSelection.h"
#include "game/menu/SavedChoice.h"

namespace game {

namespace {

void VisualizeLineUp(const engine::Runtime& runtime) {
  if (auto* selection = runtime.FindFirst<PlayerSelection>()) selection->VisualizeSelectedPlayers();
}

}  // namespace

void BotSelection::Start() {
  myToggle = entity().GetComponent<engine::Toggle>();
  engine::PreferenceStore& prefs = runtime().preferences();
  const SavedSwitch saved = ReadSavedSwitch(prefs, runtime().log(), kBotsEnabledKey, true);
  botsEnabled = saved.on;
  if (saved.repaired) prefs.SetInt(kBotsEnabledKey, botsEnabled ? 1 : 0);

  // The slider's range is the scene's; a count it cannot show is refused.
  engine::Slider* slider = mySlider.get();
  // Rounding inwards leaves the whole counts the slider can show: a range of 1.5 to 9.7 gives 2 to
  // 9. The range must hold a whole number, since std::clamp below needs lo <= hi. The default is
  // clamped too, so 10 becomes 9 here.
  const int lo = slider ? static_cast<int>(std::ceil(slider->MinValue())) : 0;
  const int hi = slider ? static_cast<int>(std::floor(slider->MaxValue())) : kMaxSeats;
  const SavedInt count = ReadSavedInt(prefs, runtime().log(), kBotCountKey, std::clamp(kAbsentBotCount, lo, hi), lo, hi);
  if (count.repaired) prefs.SetInt(kBotCountKey, count.value);
  if (slider) slider->SetValue(static_cast<float>(count.value));
  ShowCount(count.value);
  if (PlayerCountManager* settings = PlayerCountManager::instance.get()) {
    settings->botEnabled = botsEnabled;
    settings->minPlayersBotFillCount = count.value;
  }
  VisualizeLineUp(runtime());
  StartRoutine(WaitAndSetToggle());
}

engine::Routine BotSelection::WaitAndSetToggle() {
  co_await engine::WaitSeconds(kSetToggleSeconds);
  // botsEnabled is read after the wait, so a change made during that second, by the player or by
  // Update, decides what the toggle shows.
  if (engine::Toggle* toggle = myToggle.get()) toggle->SetIsOn(botsEnabled);
}

void BotSelection::Update() {
  timer += runtime().time().DeltaTime();
  // A lone player gets bots in every frame, even after switching them off. The stored preference
  // is not touched here, and neither is the toggle.
  if (PlayerCountManager* settings = PlayerCountManager::instance.get(); settings && settings->playerCount == 1) {
    botsEnabled = true;
    settings->botEnabled = true;
  }
  if (engine::Slider* slider = mySlider.get()) {
    const engine::Toggle* toggle = myToggle.get();
    // Follows the toggle as shown, not botsEnabled; without a toggle the slider stays locked.
    slider->interactable = toggle && toggle->IsOn();
  }
}

void BotSelection::HandleSliderValueChanged() {
  const engine::Slider* slider = mySlider.get();
  if (!slider) return;
  // The cast drops the fraction, so 4.9 counts as 4.
  const int count = static_cast<int>(slider->Value());
  runtime().preferences().SetInt(kBotCountKey, count);
  if (PlayerCountManager* settings = PlayerCountManager::instance.get()) settings->minPlayersBotFillCount = count;
  ShowCount(count);
  VisualizeLineUp(runtime());
}

void BotSelection::HandleToggleSwitch() {
  const engine::Toggle* toggle = myToggle.get();
  if (!toggle) return;
  botsEnabled = toggle->IsOn();
  runtime().preferences().SetInt(kBotsEnabledKey, botsEnabled ? 1 : 0);
  if (PlayerCountManager* settings = PlayerCountManager::instance.get()) settings->botEnabled = botsEnabled;
  VisualizeLineUp(runtime());
  // The switch that WaitAndSetToggle sets after about one second falls below this limit and leaves
  // the figures' entrance alone.
  if (timer > kEntranceSeconds) {
    if (auto* selection = runtime().FindFirst<PlayerSelection>()) selection->ForceMenuPlayersVisibility();
  }
}

void BotSelection::ShowCount(int count) {
  if (engine::TextLabel* label = infoTextLabel.get()) label->text = "Min. Number Of Players+Bots: " + std::to_string(count);
}

}  // namespace game
