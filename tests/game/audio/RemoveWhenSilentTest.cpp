/*
 * Checks that sound effect entities disappear once their source falls silent, even with game time
 * frozen, and that a flag lets them outlast a scene load. Effect builds such an entity, and the
 * tests hold it through a Ref, which turns false when the entity is destroyed and so can be asked
 * afterwards.
 */
#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "game/audio/RemoveWhenSilent.h"
#include "tests/game/audio/AudioTestRuntime.h"

namespace game {
namespace {

engine::Entity& Effect(engine::Runtime& rt, const char* name, engine::ClipPtr clip) {
  engine::Entity& e = rt.CreateEntity(name);
  e.AddComponent<engine::AudioSource>().clip = std::move(clip);
  e.AddComponent<RemoveWhenSilent>();
  return e;
}

TEST(RemoveWhenSilent, RemovesAnEffectWhenItsSoundEndsInRealTimeWhileFrozen) {
  AudioTestRuntime audio;
  audio.rt.time().SetTimeScale(0.0f);
  engine::Ref<engine::Entity> effect = Effect(audio.rt, "splash", engine::AudioClip::OfLength("splash", 0.5));
  // A source with no clip is silent from the start, so this entity goes on the first step.
  engine::Ref<engine::Entity> empty = Effect(audio.rt, "nothing to play", nullptr);
  audio.rt.Step(AudioTestRuntime::kFrame);
  EXPECT_FALSE(empty);
  audio.Seconds(0.4f);
  ASSERT_TRUE(effect);
  EXPECT_TRUE(effect->GetComponent<engine::AudioSource>()->IsPlaying());
  // About 0.42 s have run so far, short of the 0.5 s clip; this brings the total to about 0.56 s.
  audio.Seconds(0.14f);
  EXPECT_FALSE(effect);
}

TEST(RemoveWhenSilent, APressSoundCanOutliveTheSceneItWasMadeIn) {
  AudioTestRuntime audio;
  audio.rt.RegisterScene("Menu", [](engine::Runtime&) {});
  engine::Entity& kept = Effect(audio.rt, "click", engine::AudioClip::OfLength("click", 0.3));
  kept.GetComponent<RemoveWhenSilent>()->surviveSceneLoads = true;
  engine::Ref<engine::Entity> keptRef = kept;
  engine::Ref<engine::Entity> dropped = Effect(audio.rt, "tick", engine::AudioClip::OfLength("tick", 0.3));
  audio.rt.Step(AudioTestRuntime::kFrame);
  audio.rt.LoadScene("Menu");
  audio.rt.Step(AudioTestRuntime::kFrame);
  // The tick had played about 0.04 s of its 0.3 s, so the scene load removed it, not silence.
  EXPECT_FALSE(dropped);
  ASSERT_TRUE(keptRef);
  EXPECT_TRUE(keptRef->GetComponent<engine::AudioSource>()->IsPlaying());
  audio.Seconds(0.4f);
  EXPECT_FALSE(keptRef);
}

}  // namespace
}  // namespace game
