/*
 * Checks that a slider's value is used as decibels for the effects mixer parameter and saved as a
 * preference. VolumeSlider wires the slider's change event to the volume component, then steps one
 * frame so the stored value passes through slider, listener, mixer and preferences. The tests then
 * compare those places, for start-up values and for later moves.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ui/Slider.h"
#include "game/audio/SoundOnOffMixerSlider.h"
#include "tests/game/audio/AudioTestRuntime.h"

namespace game {
namespace {

// A slider bound as a scene binds it: every value change applies and stores.
struct VolumeSlider {
  explicit VolumeSlider(std::optional<float> stored) {
    // The preference has to exist before the step below, since start-up reads it.
    if (stored) audio.rt.preferences().SetFloat("SoundVolume", *stored);
    engine::Entity& e = audio.rt.CreateEntity("EffectsSlider");
    slider = &e.AddComponent<engine::Slider>();
    volume = &e.AddComponent<SoundOnOffMixerSlider>();
    // The listener holds a Ref instead of a raw pointer, so a change arriving after the component
    // is gone does nothing.
    engine::Ref<SoundOnOffMixerSlider> handle = volume;
    // Subscribing before the first step lets the listener hear the change made at start-up.
    slider->onValueChanged.Subscribe([handle](float) {
      if (handle) handle->ChangeSoundVolumeWithSlider();
    });
    audio.rt.Step(AudioTestRuntime::kFrame);
  }

  AudioTestRuntime audio;
  engine::Slider* slider = nullptr;
  SoundOnOffMixerSlider* volume = nullptr;
};

TEST(SoundOnOffMixerSlider, StartsFromTheStoredDecibelsOnItsOwnRange) {
  struct Case {
    std::optional<float> stored;
    float value;    // on the slider, and in the mixer after the slider's notification
    float storedAfter;
  };
  const Case cases[] = {
      {std::nullopt, 1.0f, 1.0f},  // first run reads 1 dB
      {-12.5f, -12.5f, -12.5f},
      {50.0f, 20.0f, 20.0f},       // the slider clamps, and its listener applies what it shows
      {-200.0f, -80.0f, -80.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    VolumeSlider s(c.stored);
    EXPECT_FLOAT_EQ(s.slider->MinValue(), -80.0f);
    EXPECT_FLOAT_EQ(s.slider->MaxValue(), 20.0f);
    EXPECT_FLOAT_EQ(s.slider->Value(), c.value);
    EXPECT_FLOAT_EQ(s.audio.Param("EffectsVolume"), c.value);
    // The fallback of -1000 lies outside the slider's range, so a missing key cannot pass for a
    // stored value.
    EXPECT_FLOAT_EQ(s.audio.rt.preferences().GetFloat("SoundVolume", -1000.0f), c.storedAfter);
  }
}

TEST(SoundOnOffMixerSlider, AMoveIsUsedAsDecibelsDirectlyAndStored) {
  VolumeSlider s(std::nullopt);
  s.slider->SetValue(-30.0f);
  EXPECT_FLOAT_EQ(s.audio.Param("EffectsVolume"), -30.0f);
  EXPECT_FLOAT_EQ(s.audio.rt.preferences().GetFloat("SoundVolume", 0.0f), -30.0f);
  // Decibels become gain as 10^(dB/20): -30 dB gives 10^-1.5, about 0.031623.
  EXPECT_NEAR(s.audio.rt.audio().mixer().GroupGain("Effects"), 0.031623f, 1e-5f);
  s.slider->SetValue(-80.0f);
  // The bottom of the range is full silence. The formula alone would give 0.0001 at -80 dB.
  EXPECT_FLOAT_EQ(s.audio.rt.audio().mixer().GroupGain("Effects"), 0.0f);
  EXPECT_FLOAT_EQ(s.audio.Param("MusicVolume"), 0.0f);
}

}  // namespace
}  // namespace game
