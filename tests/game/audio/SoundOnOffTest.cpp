/*
 * Checks an on/off switch that acts on the listener volume, so on the overall sound instead of one
 * mixer parameter, and swaps the sprite of a given image. Switch sets the preference and the
 * component's fields, marks image and volume with values that are neither on nor off, then steps
 * one frame. The tests read back preference, image and volume after start-up and after
 * SwitchSound.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/ui/Image.h"
#include "game/audio/SoundOnOff.h"
#include "tests/game/audio/AudioTestRuntime.h"

namespace game {
namespace {

struct Switch {
  explicit Switch(std::optional<int> stored) {
    // Left unset for the first-run case; otherwise it must be written before the step that reads
    // it.
    if (stored) audio.rt.preferences().SetInt("SoundOn", *stored);
    engine::Entity& e = audio.rt.CreateEntity("SoundSwitch");
    image = &e.AddComponent<engine::Image>();
    image->image = "before";
    sound = &e.AddComponent<SoundOnOff>();
    // The image to change is handed over explicitly, before the component starts.
    sound->targetRenderer = image;
    sound->soundOnSprite = "speaker";
    sound->soundOffSprite = "speaker-muted";
    audio.rt.audio().SetListenerVolume(0.5f);  // neither on nor off: shows what was left alone
    audio.rt.Step(AudioTestRuntime::kFrame);
  }
  // Returns -1 when the key is absent, which differs from the 0, 1 and 2 used here.
  int Stored() { return audio.rt.preferences().GetInt("SoundOn", -1); }

  AudioTestRuntime audio;
  engine::Image* image = nullptr;
  SoundOnOff* sound = nullptr;
};

TEST(SoundOnOff, AppliesTheStoredSwitchToTheListenerAndItsImage) {
  struct Case {
    std::optional<int> stored;
    // Differs from the stored input just in the first-run case, where start-up itself writes 1.
    int storedAfter;
    const char* image;
    float listener;
  };
  const Case cases[] = {
      {std::nullopt, 1, "speaker", 1.0f},  // first run: stored as on
      {1, 1, "speaker", 1.0f},
      {0, 0, "speaker-muted", 0.0f},
      {2, 2, "before", 0.5f},  // neither: nothing changes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
    Switch s(c.stored);
    EXPECT_EQ(s.Stored(), c.storedAfter);
    EXPECT_EQ(s.image->image, c.image);
    EXPECT_FLOAT_EQ(s.audio.rt.audio().ListenerVolume(), c.listener);
  }
}

TEST(SoundOnOff, SwitchingFlipsTheStoredValueUnlessItIsNeitherOnNorOff) {
  Switch s(std::nullopt);
  // Start-up has already stored 1, so two switches go 1 to 0 and back to 1, with image and volume
  // following.
  s.sound->SwitchSound();
  EXPECT_EQ(s.Stored(), 0);
  EXPECT_EQ(s.image->image, "speaker-muted");
  EXPECT_FLOAT_EQ(s.audio.rt.audio().ListenerVolume(), 0.0f);
  s.sound->SwitchSound();
  EXPECT_EQ(s.Stored(), 1);
  EXPECT_EQ(s.image->image, "speaker");
  EXPECT_FLOAT_EQ(s.audio.rt.audio().ListenerVolume(), 1.0f);

  // A 2 cannot be flipped, so the markers from the constructor must still be there after the call.
  Switch odd(2);
  odd.sound->SwitchSound();
  EXPECT_EQ(odd.Stored(), 2);
  EXPECT_EQ(odd.image->image, "before");
  EXPECT_FLOAT_EQ(odd.audio.rt.audio().ListenerVolume(), 0.5f);
}

}  // namespace
}  // namespace game
