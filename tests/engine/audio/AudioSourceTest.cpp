/*
 * Plays clips on a backend that makes no sound but keeps time, so positions, gains and voice use
 * can be checked exactly while the test steps the frames. Play only asks for the sound: the device
 * starts it at the end of the next frame, so the tests take one Step before they count seconds.
 * Each test builds its own runtime, and the fixture keeps a plain pointer to the backend to look
 * behind the audio system.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"

namespace engine {
namespace {

constexpr float kFrame = 0.02f;

// A runtime on the silent backend, which keeps time as a device would.
struct SilentAudio {
  SilentAudio() {
    rt.log().SetEchoToStderr(false);
    auto owned = std::make_unique<NullAudioBackend>();
    // Taken before the move below, which hands ownership to the runtime and leaves the local
    // pointer empty.
    backend = owned.get();
    rt.audio().SetBackend(std::move(owned));
    rt.audio().mixer().AddGroup("Music", "MusicVolume");
    rt.audio().mixer().AddGroup("Effects", "EffectsVolume");
  }
  AudioSource& Player(const char* name, double clipSeconds, const char* group = "Effects") {
    AudioSource& source = rt.CreateEntity(name).AddComponent<AudioSource>();
    // Without this the source could start by itself in its first frame, and the test would no
    // longer decide when playback begins.
    source.playOnStart = false;
    source.clip = AudioClip::OfLength(name, clipSeconds);
    source.outputGroup = group;
    return source;
  }
  // Adding a half rounds to the nearest whole frame; plain truncation could lose one when a
  // quotient such as 1.02 / 0.02 comes out just under 51.
  void Seconds(float seconds) { rt.StepFrames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }

  Runtime rt;
  NullAudioBackend* backend = nullptr;  // owned by rt
};

TEST(AudioSource, PlaysThroughItsClipInRealTimeWhileTheGameIsFrozen) {
  struct Case {
    float pitch;
    bool loop;
    float afterSeconds;
    bool playing;
    float time;
  };
  // The position is pitch times elapsed time, wrapped at one second when looping: 0.5 times 2.4 s
  // is 1.2, which reads as 0.2. A clip that has played out reads zero.
  const Case cases[] = {
      {1.0f, false, 0.5f, true, 0.5f},   {1.0f, false, 1.02f, false, 0.0f},
      {2.0f, false, 0.3f, true, 0.6f},   {2.0f, false, 0.52f, false, 0.0f},
      {1.0f, true, 1.3f, true, 0.3f},    {0.5f, true, 2.4f, true, 0.2f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("pitch " + std::to_string(c.pitch) + (c.loop ? " looping" : "") + " after " +
                 std::to_string(c.afterSeconds) + " s");
    SilentAudio audio;
    // With game time stopped, any progress of the clip must come from real time.
    audio.rt.time().SetTimeScale(0.0f);
    AudioSource& source = audio.Player("one second", 1.0);
    source.pitch = c.pitch;
    source.loop = c.loop;
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_FLOAT_EQ(source.Time(), 0.0f);
    audio.rt.Step(kFrame);  // the end of the frame starts the sound
    audio.Seconds(c.afterSeconds);
    EXPECT_EQ(source.IsPlaying(), c.playing);
    EXPECT_NEAR(source.Time(), c.time, 1e-3f);
  }
}

TEST(AudioSource, StopsWhenStoppedDisabledDeactivatedOrDestroyed) {
  const char* const ways[] = {"stop", "disable", "deactivate", "destroy"};
  // The copy into a std::string makes the comparisons below compare text; on the bare pointers ==
  // would compare addresses.
  for (const std::string way : ways) {
    SCOPED_TRACE(way);
    SilentAudio audio;
    AudioSource& source = audio.Player("long", 10.0);
    source.Play();
    audio.Seconds(0.1f);
    ASSERT_EQ(audio.rt.audio().VoicesInUse(), 1);
    if (way == "stop") source.Stop();
    if (way == "disable") source.SetEnabled(false);
    if (way == "deactivate") source.entity().SetActive(false);
    if (way == "destroy") audio.rt.Destroy(source.entity());
    audio.rt.Step(kFrame);
    EXPECT_EQ(audio.rt.audio().VoicesInUse(), 0);
    // The audio system's own count could drop while the device played on, so every backend voice
    // is asked too.
    for (int voice = 0; voice < audio.backend->VoiceCount(); ++voice) EXPECT_FALSE(audio.backend->IsPlaying(voice));
  }
}

TEST(AudioSource, SetTimeMovesPlaybackAndAStoppedPlayerStartsFromThere) {
  SilentAudio audio;
  AudioSource& source = audio.Player("track", 10.0);
  source.SetTime(4.0f);
  source.Play();
  audio.rt.Step(kFrame);
  audio.Seconds(1.0f);
  EXPECT_NEAR(source.Time(), 5.0f, 1e-3f);
  source.SetTime(9.5f);
  EXPECT_FLOAT_EQ(source.Time(), 9.5f);
  audio.Seconds(0.2f);  // the seek lands at the end of the first of these frames
  // The 0.2 s are ten frames, but the seek takes effect only as the first one ends, so nine count:
  // 9.5 + 9 * 0.02 = 9.68.
  EXPECT_NEAR(source.Time(), 9.68f, 1e-3f);
  source.SetTime(42.0f);  // clamped to the clip: it ends
  audio.Seconds(0.04f);
  EXPECT_FALSE(source.IsPlaying());
  source.Play();  // from the start again
  audio.rt.Step(kFrame);
  audio.Seconds(0.1f);
  EXPECT_NEAR(source.Time(), 0.1f, 1e-3f);
}

TEST(AudioSource, PlaysAtItsVolumeTimesItsGroupGainWithTheListenerOnTop) {
  SilentAudio audio;
  AudioSource& music = audio.Player("music", 10.0, "Music");
  AudioSource& effect = audio.Player("effect", 10.0, "Effects");
  AudioSource& plain = audio.Player("plain", 10.0, "");
  music.volume = 0.5f;
  effect.volume = 2.0f;  // clamped to 1
  music.Play();
  effect.Play();
  plain.Play();
  // The levels change after Play but before the frame ends, and the gains read below already
  // include them.
  audio.rt.audio().mixer().SetFloat("EffectsVolume", -6.0206f);
  audio.rt.audio().mixer().SetFloat("MusicVolume", -80.0f);
  audio.rt.audio().SetListenerVolume(0.25f);
  audio.rt.Step(kFrame);
  // Free voices are handed out in order: music 0, effect 1, plain 2.
  EXPECT_FLOAT_EQ(audio.backend->Gain(0), 0.0f);          // -80 dB is silence
  EXPECT_NEAR(audio.backend->Gain(1), 0.5f, 1e-4f);       // -6 dB, the volume clamped to 1
  // The listener's 0.25 is not multiplied into the voice gains; the backend holds it separately.
  EXPECT_FLOAT_EQ(audio.backend->Gain(2), 1.0f);          // no group
  EXPECT_FLOAT_EQ(audio.backend->ListenerGain(), 0.25f);
}

TEST(AudioSystem, TenCharactersFlippingAtOnceEachGetAVoiceAndTheMusicIsNeverTaken) {
  SilentAudio audio;
  const int voices = audio.rt.audio().VoiceCount();
  AudioSource& music = audio.Player("music", 60.0, "Music");
  // The music is given its own priority while every effect keeps the default, and it has to
  // outlast them although it started first.
  music.priority = 0;
  music.Play();
  audio.rt.Step(kFrame);

  std::vector<AudioSource*> flips;
  for (int seat = 0; seat < 10; ++seat) flips.push_back(&audio.Player("flip", 0.2));
  for (AudioSource* flip : flips) flip->Play();
  audio.rt.Step(kFrame);
  for (AudioSource* flip : flips) EXPECT_TRUE(flip->IsPlaying());
  EXPECT_EQ(audio.rt.audio().VoicesInUse(), 11);

  // Far more effects than voices: the newest play, the oldest give way, the
  // music plays on.
  std::vector<AudioSource*> burst;
  // One voice stays with the music, so voices - 1 remain for voices + 10 bursts. The eleven oldest
  // bursts therefore lose out, and those from index 11 on play.
  for (int i = 0; i < voices + 10; ++i) {
    burst.push_back(&audio.Player("burst", 1.0));
    burst.back()->Play();
  }
  audio.rt.Step(kFrame);
  EXPECT_TRUE(music.IsPlaying());
  EXPECT_EQ(audio.rt.audio().VoicesInUse(), voices);
  // The flips last 0.2 s and have had two frames at most, so they are silent because their voices
  // were taken, not because they ended.
  for (AudioSource* flip : flips) EXPECT_FALSE(flip->IsPlaying());
  for (size_t i = 0; i < burst.size(); ++i) EXPECT_EQ(burst[i]->IsPlaying(), i >= 11) << "burst " << i;
}

TEST(AudioSystem, AFileThatCannotLoadSaysSoOnceAndARuntimeWithoutDecoderHasNoSounds) {
  Runtime rt;
  rt.log().SetEchoToStderr(false);
  rt.log().StartCapture();
  EXPECT_FALSE(rt.audio().CanLoadClips());
  EXPECT_EQ(rt.audio().LoadClip("sounds/flip.ogg"), nullptr);
  // Having no decoder counts as a normal state: the load gives null and nothing is logged.
  EXPECT_TRUE(rt.log().CapturedLines().empty());

  // A decoder that knows no file.
  struct NoFiles final : ClipDecoder {
    std::shared_ptr<AudioClip> Load(const std::filesystem::path&, ClipLoading, std::string& error) override {
      error = "no such file";
      return nullptr;
    }
    std::unique_ptr<ClipStream> OpenStream(const AudioClip&, std::string& error) override {
      error = "no such file";
      return nullptr;
    }
  };
  // From here on the runtime has a decoder, so a failed load is now worth an error.
  rt.audio().SetBackend(std::make_unique<NullAudioBackend>(std::make_unique<NoFiles>()));
  EXPECT_EQ(rt.audio().LoadClip("sounds/flip.ogg"), nullptr);
  EXPECT_EQ(rt.audio().LoadClip("sounds/flip.ogg"), nullptr);
  // Two failed loads of the same path leave a single line, with the decoder's own message at its
  // end.
  EXPECT_EQ(rt.log().CapturedTexts(LogLevel::Error),
            std::vector<std::string>{"could not load the sound \"sounds/flip.ogg\": no such file"});

  AudioSource& source = rt.CreateEntity("player").AddComponent<AudioSource>();
  source.Play();  // no clip: nothing plays
  rt.Step(kFrame);
  EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
}  // namespace engine
