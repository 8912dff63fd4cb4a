#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Slider;
class TextLabel;
class Toggle;
}  // namespace engine

namespace game {

// The menu's bots switch, on its own toggle, with the slider of the
// smallest number of seats (players plus bots). Stores "BotsEnabled" and
// "BotCount" and writes the registry's botEnabled and
// minPlayersBotFillCount.
class BotSelection : public engine::Component {
 public:
  static constexpr const char* kBotsEnabledKey = "BotsEnabled";
  static constexpr const char* kBotCountKey = "BotCount";
  static constexpr int kAbsentBotCount = 10;
  // Scaled seconds after the start: the saved switch is set, and from when
  // a switch skips the figures' entrance.
  static constexpr float kSetToggleSeconds = 1.0f;
  static constexpr float kEntranceSeconds = 7.0f;

  bool botsEnabled = true;
  engine::Ref<engine::Toggle> myToggle;         // this entity's, taken before the first frame
  engine::Ref<engine::Slider> mySlider;         // set in the scene
  engine::Ref<engine::TextLabel> infoTextLabel; // set in the scene
  float timer = 0.0f;                           // scaled seconds since the start

  // Bound to the slider's and the toggle's change.
  void HandleSliderValueChanged();
  void HandleToggleSwitch();

  void Start() override;
  void Update() override;

 private:
  engine::Routine WaitAndSetToggle();
  void ShowCount(int count);
};

}  // namespace game
