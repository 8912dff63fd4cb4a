/*
 * Carries the match time or the number of lives from two sliders to the match settings, a label
 * and the preference store. Start places the sliders from the saved values, then sets started_ and
 * runs the first update. From then on each update reads selectedPlayMode, applies the slider of
 * that mode alone and hides the other. Without a PlayerCountManager the countdown branch runs, and
 * it still labels and saves.
 */
#include "game/menu/GameTimeSelection.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Slider.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/SavedChoice.h"

namespace game {

// The shorter table sets the limit, so one index is valid in both: 5 times with 4 labels give
// positions 0 to 3.
size_t GameTimeSelection::TimeTableSize() const { return std::min(availableGameTimes.size(), textToDisplay.size()); }

size_t GameTimeSelection::LivesTableSize() const { return std::min(availableLives.size(), textToDisplayLives.size()); }

void GameTimeSelection::Start() {
  // The sliders are set from the store first; their change handlers run
  // this component's update, which waits for the end of the start.
  engine::PreferenceStore& prefs = runtime().preferences();
  engine::Log& log = runtime().log();
  const int timePositions = static_cast<int>(TimeTableSize());
  if (timePositions > 0) {
    // The default is capped at the last position: with a single entry, min(1, 0) gives 0.
    const SavedInt p =
        ReadSavedInt(prefs, log, kGameTimerKey, std::min(kAbsentTimePosition, timePositions - 1), 0, timePositions - 1);
    if (p.repaired) prefs.SetInt(kGameTimerKey, p.value);
    if (engine::Slider* slider = timeSlider.get()) slider->SetValue(static_cast<float>(p.value));
  }
  const int livesPositions = static_cast<int>(LivesTableSize());
  if (livesPositions > 0) {
    const int fewest = kLivesAtPositionZero;
    const int most = kLivesAtPositionZero + livesPositions - 1;
    // This range is in lives, not positions. A table of 4 entries accepts 2 to 5, so the default
    // of 5 fits; with 3 entries the range ends at 4 and the default is clamped to 4.
    const SavedInt lives = ReadSavedInt(prefs, log, kLivesKey, std::clamp(kAbsentLives, fewest, most), fewest, most);
    if (lives.repaired) prefs.SetInt(kLivesKey, lives.value);
    // Lives are turned back into a position here: 5 lives put the slider at 3.
    if (engine::Slider* slider = livesSlider.get()) slider->SetValue(static_cast<float>(lives.value - kLivesAtPositionZero));
  }
  started_ = true;
  UpdateGameTimeValues();
}

int GameTimeSelection::Position(const engine::Slider* slider, size_t tableSize, const char* what) const {
  if (tableSize == 0) return -1;
  // The cast drops any fraction, and a missing slider counts as position 0, so the first entry is
  // used.
  const int p = slider ? static_cast<int>(slider->Value()) : 0;
  const int last = static_cast<int>(tableSize) - 1;
  if (p < 0 || p > last) {
    runtime().log().Error(std::string("the ") + what + " slider stands at " + std::to_string(p) +
                          ", past its table of " + std::to_string(tableSize) + "; the nearest entry is used");
  }
  return std::clamp(p, 0, last);
}

void GameTimeSelection::UpdateGameTimeValues() {
  if (!started_) return;
  PlayerCountManager* settings = PlayerCountManager::instance.get();
  const bool lives = settings && settings->selectedPlayMode == PlayModeSelection::Lives;
  engine::Slider* time = timeSlider.get();
  engine::Slider* life = livesSlider.get();
  if (!lives) {
    runtime().log().Info("display countdown text");
    const int p = Position(time, TimeTableSize(), "match time");
    if (p >= 0) {
      const size_t i = static_cast<size_t>(p);
      if (settings) settings->timeForGame = availableGameTimes[i];
      if (engine::TextLabel* label = myTextLabelTime.get()) label->text = textToDisplay[i];
      runtime().preferences().SetInt(kGameTimerKey, p);
    }
    if (time) time->entity().SetActive(true);
    if (life) life->entity().SetActive(false);
  } else {
    runtime().log().Info("display lives text");
    const int p = Position(life, LivesTableSize(), "lives");
    if (p >= 0) {
      const size_t i = static_cast<size_t>(p);
      if (settings) settings->playerLives = availableLives[i];
      if (engine::TextLabel* label = myTextLabelLives.get()) label->text = textToDisplayLives[i];
      // The lives themselves are stored, while the countdown branch stores a position. Start
      // subtracts kLivesAtPositionZero when reading back, so entry i must hold i + 2 lives or the
      // slider would return to a different entry.
      runtime().preferences().SetInt(kLivesKey, availableLives[i]);
    }
    if (time) time->entity().SetActive(false);
    if (life) life->entity().SetActive(true);
  }
}

}  // namespace game
