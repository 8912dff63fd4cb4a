#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Slider;
class TextLabel;
}  // namespace engine

namespace game {

// The menu's match length (countdown mode) or number of lives (lives
// mode): one slider for each, only the current mode's shown. "GameTimer"
// holds the time slider's position in the match-length table;
// "PlayerLivesMax" holds the number of lives itself, which the lives table
// keeps at position lives - 2.
class GameTimeSelection : public engine::Component {
 public:
  static constexpr const char* kGameTimerKey = "GameTimer";
  static constexpr const char* kLivesKey = "PlayerLivesMax";
  static constexpr int kAbsentTimePosition = 1;
  static constexpr int kAbsentLives = 5;
  // The lives table holds this many more lives than its position.
  static constexpr int kLivesAtPositionZero = 2;

  engine::Ref<engine::TextLabel> myTextLabelTime;   // set in the scene
  engine::Ref<engine::TextLabel> myTextLabelLives;  // set in the scene
  std::vector<float> availableGameTimes;            // seconds at each time position; set in the scene
  std::vector<std::string> textToDisplay;           // label at each time position
  std::vector<int> availableLives;                  // lives at each lives position
  std::vector<std::string> textToDisplayLives;      // label at each lives position
  engine::Ref<engine::Slider> timeSlider;           // set in the scene
  engine::Ref<engine::Slider> livesSlider;          // set in the scene

  // Bound to both sliders' change: applies, shows and saves the current
  // mode's setting and shows its slider in place of the other. Before this
  // component's first frame it waits for that frame: the sliders do not
  // yet show the saved choice, which would be saved over.
  void UpdateGameTimeValues();

  void Start() override;

 private:
  // The slider's position, within the tables (an error line when the
  // scene's slider reaches past them); -1 when the tables are empty.
  int Position(const engine::Slider* slider, size_t tableSize, const char* what) const;
  size_t TimeTableSize() const;
  size_t LivesTableSize() const;

  bool started_ = false;
};

}  // namespace game
