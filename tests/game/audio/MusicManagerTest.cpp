#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "game/audio/MusicManager.h"
#include "game/audio/MusicPlaylist.h"
#include "engine/audio/openal/OpenAudio.h"
#include "tests/engine/audio/WaveOutput.h"

namespace game {
namespace {

constexpr float kFrame = 0.02f;

struct ListSetup {
  std::vector<std::string> tracks = {"A", "B", "C"};
  double trackSeconds = 1.0;
  RepeatMode repeat = RepeatMode::Playlist;
  bool shuffle = false;
  float fadeSeconds = 0.0f;
  float volume = 1.0f;
  bool activateOnAwake = true;
};

// Music on the silent backend, which moves every track on with real time as
// a device would. Tracks are silent clips of a given length, named after
// what a test expects to hear.
struct Music {
  Music() {
    rt.log().SetEchoToStderr(false);
    rt.log().StartCapture();
    rt.random().Seed(7);
    rt.audio().SetBackend(std::make_unique<engine::NullAudioBackend>());
  }

  static MusicManager& BuildManager(engine::Runtime& rt) {
    engine::Entity& e = rt.CreateEntity("MusicManager");
    auto& source = e.AddComponent<engine::AudioSource>();
    source.outputGroup = "Music";
    source.priority = 0;
    return e.AddComponent<MusicManager>();
  }
  static MusicPlaylist& BuildList(engine::Runtime& rt, const ListSetup& setup, const char* name = "Playlist") {
    auto& list = rt.CreateEntity(name).AddComponent<MusicPlaylist>();
    for (const std::string& track : setup.tracks) list.MusicList.push_back(engine::AudioClip::OfLength(track, setup.trackSeconds));
    list.Repeat = setup.repeat;
    list.Shuffle = setup.shuffle;
    list.FadeDuration = setup.fadeSeconds;
    list.volume = setup.volume;
    list.ActivateOnAwake = setup.activateOnAwake;
    return list;
  }
  // A manager and a playlist made together, as a scene makes them; the
  // playlist hands over in the first frame.
  MusicPlaylist& Start(const ListSetup& setup) {
    engine::Runtime::CreationBatch batch(rt);
    BuildManager(rt);
    return BuildList(rt, setup);
  }

  engine::AudioSource& Player() const { return *MusicManager::Instance->_source; }

  // Steps frames and writes down every track that starts, by name.
  void Listen(float seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) {
      rt.Step(kFrame);
      const engine::AudioSource* source = MusicManager::Instance ? MusicManager::Instance->_source.get() : nullptr;
      if (!source || !source->IsPlaying()) {
        lastClip = nullptr;
        continue;
      }
      if (source->clip.get() != lastClip || source->Time() < lastTime) heard.push_back(source->clip->name);
      lastClip = source->clip.get();
      lastTime = source->Time();
    }
  }
  std::string Heard() const {
    std::string out;
    for (const std::string& name : heard) out += name;
    return out;
  }
  void Seconds(float seconds) { rt.StepFrames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }

  engine::Runtime rt;
  std::vector<std::string> heard;
  const engine::AudioClip* lastClip = nullptr;
  float lastTime = 0.0f;
};

TEST(MusicManager, PlaysItsListInTheOrderTheRepeatModeSays) {
  struct Case {
    RepeatMode repeat;
    const char* heard;  // in 6.5 s of one-second tracks
  };
  const Case cases[] = {{RepeatMode::Playlist, "ABCABCA"}, {RepeatMode::None, "ABC"}, {RepeatMode::Track, "AAAAAAA"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.repeat));
    Music music;
    ListSetup setup;
    setup.repeat = c.repeat;
    music.Start(setup);
    music.Listen(6.5f);
    EXPECT_EQ(music.Heard(), c.heard);
    ASSERT_TRUE(MusicManager::Instance);  // the manager outlives a list played once
  }
}

TEST(MusicManager, ShuffleNeverRepeatsATrackAtOnceAndPlaysOnForEver) {
  for (RepeatMode repeat : {RepeatMode::Playlist, RepeatMode::None}) {
    Music music;
    ListSetup setup;
    setup.shuffle = true;
    setup.repeat = repeat;
    setup.trackSeconds = 0.2;
    music.Start(setup);
    music.Listen(12.0f);
    ASSERT_GT(music.heard.size(), 40u);
    for (size_t i = 1; i < music.heard.size(); ++i) EXPECT_NE(music.heard[i], music.heard[i - 1]) << "at " << i;
    EXPECT_EQ(std::set<std::string>(music.heard.begin(), music.heard.end()).size(), 3u);
  }
  // One track shuffled repeats without drawing for ever.
  Music music;
  ListSetup setup;
  setup.tracks = {"A"};
  setup.shuffle = true;
  music.Start(setup);
  music.Listen(3.5f);
  EXPECT_EQ(music.Heard(), "AAAA");
}

TEST(MusicManager, TrackFadesFollowThePlaybackPosition) {
  Music music;
  ListSetup setup;
  setup.tracks = {"long"};
  setup.trackSeconds = 10.0;
  setup.fadeSeconds = 2.0f;
  setup.volume = 0.8f;
  music.Start(setup);
  music.rt.time().SetTimeScale(0.0f);  // the position, not game time, drives these fades
  music.Seconds(0.04f);
  int checked = 0;
  while (music.Player().IsPlaying() && checked < 600) {
    const float t = music.Player().Time();
    float expected = 0.8f;
    if (t < 2.0f) expected = 0.8f * t / 2.0f;
    if (t > 8.0f) expected = 0.8f * (10.0f - t) / 2.0f;
    EXPECT_NEAR(MusicManager::Instance->Volume(), expected, 1e-4f) << "at " << t << " s";
    EXPECT_FLOAT_EQ(MusicManager::Instance->_volume, 0.8f);
    music.rt.Step(kFrame);
    ++checked;
  }
  EXPECT_GT(checked, 450);
}

TEST(MusicManager, ATrackShorterThanItsFadesHasTheFadeOutWriteLast) {
  Music music;
  ListSetup setup;
  setup.tracks = {"short"};
  setup.trackSeconds = 1.0;
  setup.fadeSeconds = 2.0f;
  music.Start(setup);
  music.Seconds(0.1f);
  for (int frame = 0; frame < 30; ++frame) {
    const float t = music.Player().Time();
    // The fade-out runs from one second before the start to the end.
    EXPECT_NEAR(MusicManager::Instance->Volume(), 1.0f - (t + 1.0f) / 2.0f, 1e-4f) << "at " << t << " s";
    music.rt.Step(kFrame);
  }
}

TEST(MusicManager, ChangingPlaylistFadesTheOldTrackOutInRealTimeWhileFrozen) {
  Music music;
  ListSetup menu;
  menu.tracks = {"menu"};
  menu.trackSeconds = 60.0;
  menu.fadeSeconds = 0.5f;
  menu.volume = 0.8f;
  music.Start(menu);
  music.Seconds(1.0f);
  ASSERT_FLOAT_EQ(MusicManager::Instance->Volume(), 0.8f);

  music.rt.time().SetTimeScale(0.0f);
  const double frozenAt = music.rt.time().GameTime();
  ListSetup level;
  level.tracks = {"first", "second"};
  level.trackSeconds = 30.0;
  level.fadeSeconds = 1.0f;
  level.volume = 0.6f;
  MusicPlaylist& next = Music::BuildList(music.rt, level, "LevelPlaylist");
  music.rt.Step(kFrame);  // it starts and hands over
  ASSERT_EQ(MusicManager::Instance->Playlist.get(), &next);
  EXPECT_EQ(music.Player().clip->name, "menu");
  // From the volume it had, down by real time: half-way after half a second.
  music.Seconds(0.48f);
  EXPECT_NEAR(MusicManager::Instance->Volume(), 0.4f, 0.02f);
  EXPECT_EQ(music.Player().clip->name, "menu");
  music.Seconds(0.6f);
  EXPECT_EQ(music.Player().clip->name, "first");
  EXPECT_TRUE(music.Player().IsPlaying());
  music.Seconds(1.5f);
  EXPECT_FLOAT_EQ(MusicManager::Instance->Volume(), 0.6f);
  EXPECT_EQ(music.rt.time().GameTime(), frozenAt);
}

TEST(MusicManager, ChangingPlaylistWhileNothingPlaysSetsItsVolumeAtOnce) {
  Music music;
  ListSetup empty;
  empty.tracks = {};
  music.Start(empty);
  music.Seconds(0.1f);
  ListSetup quiet;
  quiet.volume = 0.3f;
  MusicPlaylist& list = Music::BuildList(music.rt, quiet);
  MusicManager::Instance->ChangePlaylist(list);
  EXPECT_FLOAT_EQ(MusicManager::Instance->Volume(), 0.3f);
}

TEST(MusicManager, WithoutFadesVolumesNeverRampAndAFadingStopIsImmediate) {
  Music music;
  ListSetup setup;
  setup.volume = 0.7f;
  setup.trackSeconds = 0.5;
  music.Start(setup);
  for (int frame = 0; frame < 80; ++frame) {
    music.rt.Step(kFrame);
    if (music.Player().IsPlaying()) {
      EXPECT_FLOAT_EQ(MusicManager::Instance->Volume(), 0.7f);
    }
  }
  MusicManager::Instance->Stop(true);
  EXPECT_FALSE(music.Player().IsPlaying());
  music.Seconds(1.0f);
  EXPECT_FALSE(music.Player().IsPlaying());
}

TEST(MusicManager, PlayAfterStopGoesOnWithTheNextTrackAndPlayWhilePlayingChangesNothing) {
  Music music;
  ListSetup setup;
  music.Start(setup);
  music.Listen(1.5f);  // A, then B
  MusicManager::Instance->Stop(false);
  music.Listen(1.0f);
  MusicManager::Instance->Play();
  music.Listen(0.5f);
  MusicManager::Instance->Play();
  MusicManager::Instance->Play();
  music.Listen(1.2f);
  EXPECT_EQ(music.Heard(), "ABCA");
  MusicManager::Instance->Next();
  music.Listen(0.1f);
  EXPECT_EQ(music.Heard(), "ABCAB");
}

TEST(MusicManager, EmptyListsAndTracksThatDidNotLoadLeaveItSilentButRunning) {
  Music music;
  {
    engine::Runtime::CreationBatch batch(music.rt);
    MusicManager& manager = Music::BuildManager(music.rt);
    ListSetup none;
    none.tracks = {};
    none.activateOnAwake = false;
    manager.Playlist = Music::BuildList(music.rt, none);
  }
  EXPECT_EQ(music.rt.log().CapturedTexts(engine::LogLevel::Error),
            std::vector<std::string>{"There are no music in the list"});
  music.Listen(0.5f);
  EXPECT_EQ(music.Heard(), "");

  // Tracks whose files failed to load come back as empty clips: the list
  // steps over them a frame at a time instead of hanging the game.
  MusicPlaylist& broken = Music::BuildList(music.rt, ListSetup{});
  std::fill(broken.MusicList.begin(), broken.MusicList.end(), nullptr);
  MusicManager::Instance->ChangePlaylist(broken);
  music.Listen(0.5f);
  EXPECT_EQ(music.Heard(), "");
  EXPECT_EQ(music.rt.time().FrameCount(), 50u);
}

// Two scenes that each carry a manager and a playlist, as the menu and a
// level do.
TEST(MusicManager, HandsTheMusicOverAcrossSceneLoads) {
  Music music;
  auto scene = [](ListSetup setup, const char* listName) {
    return [setup, listName](engine::Runtime& rt) {
      Music::BuildManager(rt);
      Music::BuildList(rt, setup, listName);
    };
  };
  ListSetup menu;
  menu.tracks = {"menu"};
  menu.trackSeconds = 20.0;
  menu.fadeSeconds = 0.5f;
  ListSetup level = menu;
  level.tracks = {"level"};
  ListSetup quietRoom = menu;
  quietRoom.tracks = {"never"};
  quietRoom.activateOnAwake = false;
  music.rt.RegisterScene("Menu", scene(menu, "MenuPlaylist"));
  music.rt.RegisterScene("Level", scene(level, "LevelPlaylist"));
  music.rt.RegisterScene("QuietRoom", scene(quietRoom, "QuietPlaylist"));

  music.rt.LoadSceneNow("Menu");
  music.Seconds(2.0f);
  MusicManager* first = MusicManager::Instance.get();
  ASSERT_EQ(music.Player().clip->name, "menu");

  music.rt.LoadScene("Level");
  music.rt.Step(kFrame);
  // The level's own manager went away at once; the first one plays on.
  EXPECT_EQ(MusicManager::Instance.get(), first);
  EXPECT_EQ(music.rt.FindAll<MusicManager>().size(), 1u);
  EXPECT_TRUE(music.Player().IsPlaying());
  EXPECT_EQ(music.Player().clip->name, "menu");
  music.rt.Step(kFrame);
  EXPECT_EQ(music.rt.FindByName("MenuPlaylist"), nullptr);
  music.Seconds(1.0f);
  EXPECT_EQ(music.Player().clip->name, "level");

  // A playlist that does not take over still clears the old one away.
  music.rt.LoadScene("QuietRoom");
  music.Seconds(1.0f);
  EXPECT_EQ(music.rt.FindByName("LevelPlaylist"), nullptr);
  EXPECT_NE(music.rt.FindByName("QuietPlaylist"), nullptr);
  EXPECT_EQ(music.Player().clip->name, "level");
  EXPECT_TRUE(music.Player().IsPlaying());
  EXPECT_EQ(MusicManager::Instance.get(), first);
}

// The mix as a player hears it, through OpenAL Soft's wave writer: the
// music fades to silence over its fade time in real time while the game is
// frozen, and the effects group plays at the gain its decibels say.
TEST(MusicManagerOnDevice, FadesOutToSilenceOverItsFadeTimeAndEffectsFollowTheirGroupGain) {
  const engine::testing::WaveOutput& output = engine::testing::WaveOutput::Get();
  std::filesystem::remove(output.wav);
  engine::Runtime rt;
  rt.log().SetEchoToStderr(false);
  rt.log().StartCapture();
  engine::openal::UseOpenAl(rt);
  const std::vector<std::string> said = rt.log().CapturedTexts(engine::LogLevel::Info);
  if (said != std::vector<std::string>{"sound: OpenAL Soft on \"Wave File Writer\""}) {
    GTEST_SKIP() << "OpenAL Soft's wave writer cannot run here: " << (said.empty() ? "" : said[0]);
  }
  rt.audio().mixer().AddGroup("Music", "MusicVolume");
  rt.audio().mixer().AddGroup("Effects", "EffectsVolume");
  constexpr float kFadeSeconds = 0.6f;
  {
    engine::Runtime::CreationBatch batch(rt);
    Music::BuildManager(rt);
    auto& list = rt.CreateEntity("Playlist").AddComponent<MusicPlaylist>();
    list.MusicList = {engine::AudioClip::FromSamples("tone", 44100, 2, engine::testing::Tone(220.0, 10.0, 0.5, 2))};
    list.FadeDuration = kFadeSeconds;
  }
  ASSERT_TRUE(engine::testing::RunInRealTime(rt, 3.0, [] {
    const engine::AudioSource* source = MusicManager::Instance ? MusicManager::Instance->_source.get() : nullptr;
    return source && source->Time() > 1.0f;  // well past the fade-in
  }));
  rt.time().SetTimeScale(0.0f);
  MusicManager::Instance->Stop(true);
  ASSERT_TRUE(engine::testing::RunInRealTime(rt, 2.0, [] { return !MusicManager::Instance->_source->IsPlaying(); }));
  engine::testing::RunInRealTime(rt, 0.2);

  auto& effect = rt.CreateEntity("effect").AddComponent<engine::AudioSource>();
  effect.playOnStart = false;
  effect.outputGroup = "Effects";
  effect.clip = engine::AudioClip::FromSamples("beep", 44100, 1, engine::testing::Tone(1000.0, 0.4, 0.5, 1));
  for (float db : {0.0f, -12.0f, -80.0f}) {
    rt.audio().mixer().SetFloat("EffectsVolume", db);
    effect.Play();
    engine::testing::RunInRealTime(rt, 0.6);
  }
  rt.audio().SetBackend(nullptr);  // closes the device and finishes the file

  std::optional<engine::testing::Wave> wave = engine::testing::Wave::Read(output.wav);
  ASSERT_TRUE(wave);
  const std::optional<double> musicStart = wave->Find(0.0, -40.0, true);
  ASSERT_TRUE(musicStart);
  const double music = wave->MedianDb(*musicStart + 0.7, *musicStart + 0.95);
  const std::optional<double> fadeStart = wave->Find(*musicStart + 0.7, music - 0.5, false);
  ASSERT_TRUE(fadeStart);
  const std::optional<double> silent = wave->Find(*fadeStart, music - 60.0, false);
  ASSERT_TRUE(silent);
  EXPECT_NEAR(*silent - *fadeStart, kFadeSeconds, 0.1);
  // A straight fade of the volume: half way through, half the amplitude.
  EXPECT_NEAR(wave->WindowDb(*fadeStart + kFadeSeconds / 2 - 0.01) - music, -6.0, 2.0);

  const std::optional<double> first = wave->Find(*silent + 0.05, -40.0, true);
  ASSERT_TRUE(first);
  const double full = wave->MedianDb(*first + 0.1, *first + 0.3);
  const std::optional<double> second = wave->Find(*first + 0.45, full - 30.0, true);
  ASSERT_TRUE(second);
  EXPECT_NEAR(wave->MedianDb(*second + 0.1, *second + 0.3) - full, -12.0, 0.5);
  // At -80 dB the group is silent: nothing after the second beep.
  EXPECT_LT(wave->PeakAfter(*second + 0.5), 1e-5);
}

}  // namespace
}  // namespace game
