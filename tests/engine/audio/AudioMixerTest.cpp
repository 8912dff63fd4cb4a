/*
 * Sets mixer parameters in decibels and reads back the linear gain of the group bound to each,
 * along with what the mixer refuses.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/audio/AudioMixer.h"

namespace engine {
namespace {

TEST(AudioMixer, GroupGainsFollowTheirParametersInDecibels) {
  struct Case {
    float db;
    float gain;
  };
  // The gain is 10^(dB/20), so -20 gives 0.1. From -80 down it is exactly zero, and above 20 it
  // stays at 10.
  const Case cases[] = {{0.0f, 1.0f},     {-6.0206f, 0.5f}, {1.0f, 1.12202f}, {-20.0f, 0.1f},  {-79.9f, 1.0116e-4f},
                        {-80.0f, 0.0f},   {-90.0f, 0.0f},   {20.0f, 10.0f},   {35.0f, 10.0f}};
  for (const Case& c : cases) {
    AudioMixer mixer;
    mixer.AddGroup("Effects", "EffectsVolume");
    ASSERT_TRUE(mixer.SetFloat("EffectsVolume", c.db));
    EXPECT_NEAR(mixer.GroupGain("Effects"), c.gain, c.gain * 1e-4f + 1e-9f) << c.db << " dB";
    EXPECT_EQ(mixer.GetFloat("EffectsVolume"), c.db);  // kept as given
  }
}

TEST(AudioMixer, RefusesUnknownParametersAndNonNumbersAndLeavesUnknownGroupsAlone) {
  AudioMixer mixer;
  mixer.AddGroup("Music", "MusicVolume", -3.0f);
  EXPECT_FALSE(mixer.SetFloat("Volume", 0.0f));
  EXPECT_FALSE(mixer.SetFloat("MusicVolume", std::nanf("")));
  // The refused NaN left the starting value in place.
  EXPECT_EQ(mixer.GetFloat("MusicVolume"), -3.0f);
  EXPECT_EQ(mixer.GetFloat("EffectsVolume"), std::nullopt);
  EXPECT_FLOAT_EQ(mixer.GroupGain("Voices"), 1.0f);
  EXPECT_FLOAT_EQ(mixer.GroupGain(""), 1.0f);
}

}  // namespace
}  // namespace engine
