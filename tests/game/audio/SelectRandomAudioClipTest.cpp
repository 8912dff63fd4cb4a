/*
 * Checks that a random clip from a list is put on the neighbouring AudioSource and played, at
 * start and again on each SelectClip call, and that an empty list leaves the source without a
 * clip. With playOnStart off, any playing has to come from the selecting component.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/audio/AudioSource.h"
#include "game/audio/SelectRandomAudioClip.h"
#include "tests/game/audio/AudioTestRuntime.h"

namespace game {
namespace {

TEST(SelectRandomAudioClip, PlaysOneOfItsTakesBeforeTheFirstFrameAndOnEverySelect) {
  AudioTestRuntime audio;
  engine::Entity& e = audio.rt.CreateEntity("splash");
  auto& source = e.AddComponent<engine::AudioSource>();
  source.playOnStart = false;
  auto& takes = e.AddComponent<SelectRandomAudioClip>();
  // The list has to be filled before the first step, because that step already makes a choice.
  for (const char* name : {"splash1", "splash2", "splash3"}) takes.availableClips.push_back(engine::AudioClip::OfLength(name, 0.5));
  audio.rt.Step(AudioTestRuntime::kFrame);
  ASSERT_TRUE(source.IsPlaying());
  std::set<std::string> heard{source.clip->name};
  // With even odds, 31 draws miss one of the three names about once in 100,000 runs.
  for (int i = 0; i < 30; ++i) {
    takes.SelectClip();
    EXPECT_TRUE(source.IsPlaying());
    heard.insert(source.clip->name);
  }
  EXPECT_EQ(heard, (std::set<std::string>{"splash1", "splash2", "splash3"}));
}

TEST(SelectRandomAudioClip, WithNoTakesPlaysNothing) {
  AudioTestRuntime audio;
  engine::Entity& e = audio.rt.CreateEntity("nothing");
  auto& source = e.AddComponent<engine::AudioSource>();
  source.playOnStart = false;
  e.AddComponent<SelectRandomAudioClip>();
  audio.rt.Step(AudioTestRuntime::kFrame);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_EQ(source.clip, nullptr);
}

}  // namespace
}  // namespace game
