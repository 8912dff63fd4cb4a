/*
 * The stored decibel value goes to mixer and slider at start; afterwards each slider change goes
 * to the mixer and the store.
 */
#include "game/audio/SoundOnOffMixerSlider.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Slider.h"

namespace game {

engine::AudioMixer& SoundOnOffMixerSlider::Mixer() { return myMixer ? *myMixer : runtime().audio().mixer(); }

void SoundOnOffMixerSlider::Start() {
  if (!mySlider) mySlider = entity().GetComponent<engine::Slider>();
  engine::Slider* slider = mySlider.get();
  if (!slider) return;
  slider->SetMinValue(minVolume);
  slider->SetMaxValue(maxVolume);
  const float stored = runtime().preferences().GetFloat(preferenceVariable, 1.0f);
  // The mixer gets the stored number as it is; this code does not limit it to
  // minVolume..maxVolume.
  Mixer().SetFloat(variableNameOnMixer, stored);
  slider->SetValue(stored);
}

void SoundOnOffMixerSlider::ChangeSoundVolumeWithSlider() {
  const engine::Slider* slider = mySlider.get();
  // Without a slider there is no value to take, so mixer and store keep theirs.
  if (!slider) return;
  Mixer().SetFloat(variableNameOnMixer, slider->Value());
  runtime().preferences().SetFloat(preferenceVariable, slider->Value());
}

}  // namespace game
