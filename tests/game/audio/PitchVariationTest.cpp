/*
 * Checks that random pitches land on audio sources inside a set range, and that they can be
 * redrawn repeatedly on scaled game time. Both tests put the varying component beside an
 * AudioSource in an AudioTestRuntime, set its fields, and step frames by hand. The outcome is read
 * from the source's pitch.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/AudioSource.h"
#include "game/audio/PitchVariation.h"
#include "tests/game/audio/AudioTestRuntime.h"

namespace game {
namespace {

TEST(PitchVariation, GivesEachPlayerItsOwnPitchWithinItsRange) {
  AudioTestRuntime audio;
  std::set<float> pitches;
  for (int i = 0; i < 20; ++i) {
    engine::Entity& e = audio.rt.CreateEntity("flip");
    e.AddComponent<engine::AudioSource>().playOnStart = false;
    auto& variation = e.AddComponent<PitchVariation>();
    // The range is set after AddComponent and before the first step, so the pitch must be drawn
    // later than the moment of adding.
    variation.minValue = 0.9f;
    variation.maxValue = 1.2f;
  }
  audio.rt.Step(AudioTestRuntime::kFrame);
  for (engine::AudioSource* source : audio.rt.FindAll<engine::AudioSource>()) {
    EXPECT_GE(source->pitch, 0.9f);
    EXPECT_LE(source->pitch, 1.2f);
    pitches.insert(source->pitch);
  }
  // Random floats may coincide, so a few repeats among the twenty are allowed. One pitch shared by
  // all would leave the set with a single entry.
  EXPECT_GT(pitches.size(), 15u);

  // Without a player there is nothing to vary.
  audio.rt.CreateEntity("no player").AddComponent<PitchVariation>().keepSwitching = true;
  audio.Seconds(1.0f);
}

TEST(PitchVariation, KeepsSwitchingEveryHalfSecondOfGameTimeUntilCleared) {
  AudioTestRuntime audio;
  engine::Entity& e = audio.rt.CreateEntity("engine hum");
  auto& source = e.AddComponent<engine::AudioSource>();
  source.playOnStart = false;
  auto& variation = e.AddComponent<PitchVariation>();
  variation.keepSwitching = true;
  audio.rt.Step(AudioTestRuntime::kFrame);
  float last = source.pitch;
  int changes = 0;
  // The pitch from the first step is the baseline and is not counted. Two seconds hold four waits
  // of 0.5 s, hence four changes.
  for (int frame = 0; frame < 100; ++frame) {  // 2 s
    audio.rt.Step(AudioTestRuntime::kFrame);
    if (source.pitch != last) ++changes;
    last = source.pitch;
  }
  EXPECT_EQ(changes, 4);

  audio.rt.time().SetTimeScale(0.0f);  // frozen: the half seconds do not pass
  audio.Seconds(2.0f);
  EXPECT_EQ(source.pitch, last);

  audio.rt.time().SetTimeScale(1.0f);
  variation.keepSwitching = false;
  audio.Seconds(0.5f);  // the wait that was running ends with one last pitch
  last = source.pitch;
  audio.Seconds(2.0f);
  EXPECT_EQ(source.pitch, last);
  // A steady pitch alone would not show that the routine ended; one still waiting would be counted
  // here.
  EXPECT_EQ(variation.RunningRoutineCount(), 0u);
}

}  // namespace
}  // namespace game
