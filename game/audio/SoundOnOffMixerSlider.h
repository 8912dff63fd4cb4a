#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class AudioMixer;
class Slider;
}  // namespace engine

namespace game {

// A volume slider whose value is a mixer parameter in decibels, used as it
// is (no curve), and stored as a float under its preference key (absent
// reads as 1 dB).
class SoundOnOffMixerSlider : public engine::Component {
 public:
  std::string variableNameOnMixer = "EffectsVolume";
  std::string preferenceVariable = "SoundVolume";
  float minVolume = -80.0f;  // dB
  float maxVolume = 20.0f;   // dB
  engine::AudioMixer* myMixer = nullptr;  // not owned; the runtime's mixer when left empty
  engine::Ref<engine::Slider> mySlider;   // the slider on the same entity when left empty

  // Bound to the slider's value change: applies and stores its value.
  void ChangeSoundVolumeWithSlider();

  void Start() override;

 private:
  engine::AudioMixer& Mixer();
};

}  // namespace game
