/*
 * Checks an on/off switch that drives one mixer parameter, remembers its state under a preference
 * key, changes its image and reports each switch to subscribers. MixerSwitch prepares preferences,
 * mixer and entity, then steps one frame so the stored state is applied. The tests compare image,
 * decibels, preference and reported events after start-up and after SwitchSound. A stored number
 * other than 0 or 1 is left alone throughout.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/audio/SoundOnOffMixer.h"
#include "tests/game/audio/AudioTestRuntime.h"

namespace game {
namespace {

// Holds one switch in its own runtime. The subscription captures this, so an instance must stay
// where it was built; a copy would leave the listener writing to the old object.
struct MixerSwitch {
  explicit MixerSwitch(std::optional<int> stored, const char* parameter = "EffectsVolume", const char* key = "SoundOn") {
    // Stored before the entity starts, because the state is read during the step at the end.
    if (stored) audio.rt.preferences().SetInt(key, *stored);
    audio.rt.audio().mixer().SetFloat(parameter, -3.0f);  // neither on nor off
    engine::Entity& e = audio.rt.CreateEntity("EffectsSwitch");
    image = &e.AddComponent<engine::Image>();
    // A marker that matches neither sprite, so an untouched image can be recognised.
    image->image = "before";
    e.AddComponent<engine::Button>();
    button = &e.AddComponent<SoundOnOffMixer>();
    // Parameter, key and sprites must be in place before the step that applies the state.
    button->variableNameOnMixer = parameter;
    button->preferenceVariable = key;
    button->soundOnSprite = "notes";
    button->soundOffSprite = "notes-muted";
    button->soundSwitched.Subscribe([this](const std::string& name, const std::string& state) { sent.emplace_back(name, state); });
    audio.rt.Step(AudioTestRuntime::kFrame);
  }

  AudioTestRuntime audio;
  engine::Image* image = nullptr;
  SoundOnOffMixer* button = nullptr;
  std::vector<std::pair<std::string, std::string>> sent;
};

TEST(SoundOnOffMixer, AppliesItsStoredStateToItsMixerParameter) {
  struct Case {
    std::optional<int> stored;
    // An absent key and a stored 0 both log 0, though one means on and the other off. The image
    // and the decibels tell them apart.
    const char* logged;
    const char* image;
    float db;
  };
  const Case cases[] = {
      {std::nullopt, "sound variable: EffectsVolume, 0", "notes", 1.0f},  // absent counts as on
      {1, "sound variable: EffectsVolume, 1", "notes", 1.0f},
      {0, "sound variable: EffectsVolume, 0", "notes-muted", -90.0f},
      {2, "sound variable: EffectsVolume, 2", "before", -3.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    MixerSwitch s(c.stored);
    // Comparing the whole list also proves that start-up writes exactly one info line.
    EXPECT_EQ(s.audio.rt.log().CapturedTexts(engine::LogLevel::Info), std::vector<std::string>{c.logged});
    EXPECT_EQ(s.image->image, c.image);
    EXPECT_FLOAT_EQ(s.audio.Param("EffectsVolume"), c.db);
    EXPECT_FLOAT_EQ(s.audio.Param("MusicVolume"), 0.0f);
    EXPECT_EQ(s.audio.rt.preferences().HasKey("SoundOn"), c.stored.has_value());  // only a switch stores
  }
}

TEST(SoundOnOffMixer, SwitchingStoresAppliesAndReportsTheNewState) {
  MixerSwitch s(std::nullopt);
  // An absent key counts as on, so the first switch turns the sound off and stores 0.
  s.button->SwitchSound();
  EXPECT_EQ(s.audio.rt.preferences().GetInt("SoundOn", -1), 0);
  EXPECT_EQ(s.image->image, "notes-muted");
  EXPECT_FLOAT_EQ(s.audio.Param("EffectsVolume"), -90.0f);
  // At -90 dB the group gain is exactly zero, not just very small.
  EXPECT_FLOAT_EQ(s.audio.rt.audio().mixer().GroupGain("Effects"), 0.0f);
  s.button->SwitchSound();
  EXPECT_EQ(s.audio.rt.preferences().GetInt("SoundOn", -1), 1);
  EXPECT_EQ(s.image->image, "notes");
  EXPECT_FLOAT_EQ(s.audio.Param("EffectsVolume"), 1.0f);
  using Sent = std::vector<std::pair<std::string, std::string>>;
  // Each event carries the mixer parameter's name, not the preference key, followed by the new
  // state.
  EXPECT_EQ(s.sent, (Sent{{"EffectsVolume", "Off"}, {"EffectsVolume", "On"}}));

  // A music switch of its own key leaves the effects alone.
  MixerSwitch music(1, "MusicVolume", "MusicOn");
  music.button->SwitchSound();
  EXPECT_FLOAT_EQ(music.audio.Param("MusicVolume"), -90.0f);
  EXPECT_FLOAT_EQ(music.audio.Param("EffectsVolume"), 0.0f);
  EXPECT_EQ(music.sent, (Sent{{"MusicVolume", "Off"}}));

  // With 2 stored there is no opposite state to go to: the number, the -3 dB set beforehand and
  // the empty event list all stay as they were.
  MixerSwitch odd(2);
  odd.button->SwitchSound();
  EXPECT_EQ(odd.audio.rt.preferences().GetInt("SoundOn", -1), 2);
  EXPECT_FLOAT_EQ(odd.audio.Param("EffectsVolume"), -3.0f);
  EXPECT_TRUE(odd.sent.empty());
}

}  // namespace
}  // namespace game
