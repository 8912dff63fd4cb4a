#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {
class AudioMixer;
}

namespace game {

// A push button that switches one mixer parameter on (1 dB) or off (-90 dB,
// silent), stored as 1 or 0 under its preference key (absent counts as on).
// The button's image on the same entity shows the state. A stored value
// other than 0 or 1 is left alone: the switch then changes nothing.
class SoundOnOffMixer : public engine::Component {
 public:
  static constexpr float kOnDb = 1.0f;
  static constexpr float kOffDb = -90.0f;

  std::string variableNameOnMixer = "EffectsVolume";
  std::string preferenceVariable = "SoundOn";
  std::string soundOnSprite;
  std::string soundOffSprite;
  engine::AudioMixer* myMixer = nullptr;  // not owned; the runtime's mixer when left empty

  // Raised by every switch with the mixer parameter's name and the new state,
  // "On" or "Off": the point where the game reports the "soundOnOff"
  // analytics event, keyed by the parameter name.
  engine::Event<const std::string&, const std::string&> soundSwitched;

  // Bound to the button's press.
  void SwitchSound();

  void Start() override;

 private:
  void Apply(bool on);
};

}  // namespace game
