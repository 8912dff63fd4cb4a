/*
 * Runs whole levels without a sound device and checks which effects and music tracks are heard,
 * and when. LevelWithSound loads a scene, starts a match and steps time; its Frame() notes new
 * effects by entity name in a map, and Music() reads the current track from the music manager. The
 * order is LoadLevel(), then changes to the player settings, then StartMatch(), then frames. The
 * tests follow the music through the end of a match, a replay and the way between menu and level,
 * and the last one runs a level with no sound set up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/openal/OpenAudio.h"
#include "engine/ui/Button.h"
#include "game/audio/MusicManager.h"
#include "game/content/Audio.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/Portal.h"
#include "game/match/SpeedBonus.h"

namespace game {
namespace {

constexpr float kFrame = 0.02f;

// The game's own levels and sound files, on the silent backend: the files
// are read for their lengths and everything keeps time as on a device.
struct LevelWithSound {
  explicit LevelWithSound(float matchSeconds = 12.0f) {
    rt.log().SetEchoToStderr(false);
    // The capture starts before the sound is set up, because the first test expects the line about
    // silent sound to be the first Info text captured.
    rt.log().StartCapture();
    // A fixed seed, so that random choices drawn from this generator repeat from run to run.
    rt.random().Seed(5);
    engine::openal::UseOpenAl(rt, engine::openal::AudioOutput::Silent);
    rt.RegisterScene("Menu", [](engine::Runtime& r) {
      content::BuildRegistries(r);
      content::BuildMenuAudio(r);
    });
    content::RegisterLevels(rt);
    seconds = matchSeconds;
  }
  void LoadLevel(const char* arena = "hall") {
    rt.LoadSceneNow(content::LevelSceneName(arena));
    // Written after the load, as these settings sit on the manager instance that has to exist by
    // then, and before StartMatch(). A test that wants other values overwrites them in between.
    PlayerCountManager::instance->playerCount = 1;
    PlayerCountManager::instance->timeForGame = seconds;
    PlayerCountManager::instance->selectedPlayMode = PlayModeSelection::Countdown;
  }
  void StartMatch() {
    // These steps bypass Frame(), so a sound that starts and ends here goes uncounted. One still
    // playing at the next Frame() is counted then, which is how the ready sound gets into the map.
    ASSERT_TRUE(rt.StepUntil([&] { return content::InitialSpawnFinished(rt); }, 10.0f, kFrame));
    ASSERT_TRUE(content::PressReady(rt));
  }
  void Frames(float forSeconds) {
    // Adding 0.5 rounds to the nearest frame: 0.1 s gives 5 frames even if the float quotient
    // comes out just under 5.
    for (int i = 0; i < static_cast<int>(forSeconds / kFrame + 0.5f); ++i) Frame();
  }
  bool FramesUntil(const std::function<bool()>& condition, float maxSeconds) {
    // The condition is tested before each frame and once more after the last, so one that already
    // holds costs no time.
    for (float t = 0.0f; t < maxSeconds; t += kFrame) {
      if (condition()) return true;
      Frame();
    }
    return condition();
  }
  // One frame, writing down every sound effect that started playing in it.
  void Frame() {
    rt.Step(kFrame);
    // Forgets sounds whose entity is gone. The list shares ownership of the life flags, so a flag
    // can still be read after its entity has died.
    std::erase_if(counted, [](const std::shared_ptr<engine::LifeFlag>& life) { return !life->alive; });
    for (engine::AudioSource* source : rt.FindAll<engine::AudioSource>()) {
      const engine::Entity& e = source->entity();
      // Searching backwards from position 0 matches only at the start of the name, so this is a
      // prefix test.
      if (e.name.rfind("Sound_", 0) != 0 || !source->IsPlaying()) continue;
      // A sound lasts many frames, and its life flag identifies it, so it counts once; two
      // entities with the same name count as two.
      if (std::find(counted.begin(), counted.end(), e.Life()) != counted.end()) continue;
      counted.push_back(e.Life());
      ++heard[e.name];
    }
  }
  // The music track playing now, or "" in silence.
  std::string Music() const {
    const MusicManager* manager = MusicManager::Instance.get();
    const engine::AudioSource* source = manager ? manager->_source.get() : nullptr;
    return source && source->IsPlaying() ? source->clip->name : "";
  }

  engine::Runtime rt;
  float seconds = 12.0f;
  // Belongs to the fixture and not to a scene, so counts carry over a scene load. Reading a name
  // that was never heard adds it with 0, which the checks for silence rely on.
  std::map<std::string, int> heard;
  std::vector<std::shared_ptr<engine::LifeFlag>> counted;  // sounds already written down
};

// The tests accept any of the three tracks and do not depend on which one is picked.
bool IsArenaTrack(const std::string& name) { return name == "arena-1" || name == "arena-2" || name == "arena-3"; }

TEST(LevelAudio, AMatchSoundsItsActionsAndEndsOnTheGameOverJingle) {
  LevelWithSound level;
  level.LoadLevel();
  level.StartMatch();
  EXPECT_EQ(level.rt.log().CapturedTexts(engine::LogLevel::Info).front(), "sound: off (headless), the game runs silent");
  EXPECT_TRUE(IsArenaTrack(level.Music())) << level.Music();
  const engine::Entity* gameOver = DeathManager::instance->gameOverPlaylist.get();
  ASSERT_NE(gameOver, nullptr);
  EXPECT_FALSE(gameOver->ActiveSelf());

  // The match is set to 12 seconds, so 14 leave two to spare. It is also long enough for the
  // countdown to pass through all ten of its last seconds: seven ticks and three last ones.
  ASSERT_TRUE(level.FramesUntil([] { return DeathManager::instance->gameHasEnded; }, 14.0f));
  EXPECT_TRUE(IsArenaTrack(level.Music()));  // it makes way with a quick fade
  ASSERT_TRUE(level.FramesUntil([&] { return level.Music() == "game-over"; }, 0.5f));
  EXPECT_EQ(level.rt.FindByName("ArenaPlaylist"), nullptr);
  EXPECT_NE(level.rt.FindByName("GameOverPlaylist"), nullptr);

  EXPECT_EQ(level.heard["Sound_Ready"], 1);
  EXPECT_EQ(level.heard["Sound_Tick"], 7);      // 10 down to 4
  EXPECT_EQ(level.heard["Sound_TickLast"], 3);  // 3, 2, 1
  EXPECT_GT(level.heard["Sound_Flip"], 3);
  EXPECT_GT(level.heard["Sound_Catch"], 0);
  EXPECT_GT(level.heard["Sound_Splash"], 0);
  EXPECT_TRUE(level.rt.log().CapturedTexts(engine::LogLevel::Error).empty());

  // The jingle plays once, then the music rests.
  ASSERT_TRUE(level.FramesUntil([&] { return level.Music().empty(); }, 8.0f));
  level.Frames(3.0f);
  EXPECT_EQ(level.Music(), "");
}

TEST(LevelAudio, PickupsSoundByKindAndPortalsWhenTheySendSomeone) {
  LevelWithSound level(20.0f);
  level.LoadLevel("maze");
  const std::map<SpeedBonus::BonusType, std::string> byKind = {{SpeedBonus::BonusType::Speed, "Sound_PickupSpeed"},
                                                               {SpeedBonus::BonusType::Shield, "Sound_PickupShield"},
                                                               {SpeedBonus::BonusType::Life, "Sound_PickupLife"}};
  std::set<SpeedBonus::BonusType> kinds;
  for (const SpeedBonus* pickup : level.rt.FindAllIncludingInactive<SpeedBonus>()) {
    // at() throws for a kind that is not in the map, so a new kind of pickup fails here until its
    // sound is listed.
    EXPECT_EQ(pickup->collectSoundTemplate, byKind.at(pickup->myBonusType));
    kinds.insert(pickup->myBonusType);
  }
  EXPECT_EQ(kinds.size(), 3u) << "the maze has every kind";
  ASSERT_FALSE(level.rt.FindAll<Portal>().empty());
  for (const Portal* portal : level.rt.FindAll<Portal>()) EXPECT_EQ(portal->teleportSoundTemplate, "Sound_Portal");

  // Replaces the single player set by LoadLevel() with none and asks for a fill of ten, before the
  // match starts.
  PlayerCountManager::instance->playerCount = 0;
  PlayerCountManager::instance->minPlayersBotFillCount = 10;
  level.StartMatch();
  ASSERT_TRUE(level.FramesUntil([&] { return level.heard["Sound_Portal"] > 0 && level.heard["Sound_PickupSpeed"] > 0; }, 20.0f))
      << "portal " << level.heard["Sound_Portal"] << ", crystal " << level.heard["Sound_PickupSpeed"];
  EXPECT_EQ(level.heard["Sound_PickupLife"], 0) << "no lives in a countdown match";
}

TEST(LevelAudio, PlayingAgainFromTheResultsClicksAndBringsTheArenaMusicBack) {
  LevelWithSound level(2.0f);
  level.LoadLevel();
  level.StartMatch();
  ASSERT_TRUE(level.FramesUntil([] { return DeathManager::instance->gameHasEnded; }, 4.0f));
  engine::Entity* again = nullptr;
  // The condition also stores the button it finds. The pointer is used for the press and not after
  // it, since the press leads to a new scene.
  ASSERT_TRUE(level.FramesUntil([&] { return (again = level.rt.FindByName("PlayAgainButton")) != nullptr; }, 3.0f));
  ASSERT_EQ(level.Music(), "game-over");
  ASSERT_TRUE(again->GetComponent<engine::Button>()->Press());
  level.Frames(0.1f);
  EXPECT_EQ(level.heard["Sound_Click"], 1);  // heard across the scene load
  EXPECT_EQ(level.rt.FindByName("PlayAgainButton"), nullptr);
  // The jingle makes way over the arena list's fade.
  ASSERT_TRUE(level.FramesUntil([&] { return IsArenaTrack(level.Music()); }, 2.0f));
  EXPECT_EQ(level.rt.FindByName("GameOverPlaylist"), nullptr);  // the new level's waits switched off
}

TEST(LevelAudio, MenuMusicPlaysInOrderAndHandsOverToTheLevelAndBackWithoutAGap) {
  LevelWithSound level;
  level.rt.LoadSceneNow("Menu");
  level.Frames(1.0f);
  EXPECT_EQ(level.Music(), "menu-1");
  ASSERT_TRUE(level.FramesUntil([&] { return level.Music() == "menu-2"; }, 40.0f));
  // Kept to show by address that one and the same manager lives on through both scene changes, and
  // that neither scene leaves a second one behind.
  MusicManager* manager = MusicManager::Instance.get();

  level.LoadLevel();
  level.Frame();
  EXPECT_EQ(MusicManager::Instance.get(), manager);
  EXPECT_EQ(level.Music(), "menu-2");  // fading out
  ASSERT_TRUE(level.FramesUntil([&] { return IsArenaTrack(level.Music()); }, 2.0f));

  level.rt.LoadScene("Menu");
  level.Frame();
  // The menu list begins again at its first track, although it was left during the second.
  ASSERT_TRUE(level.FramesUntil([&] { return level.Music() == "menu-1"; }, 2.0f));
  EXPECT_EQ(MusicManager::Instance.get(), manager);
  EXPECT_EQ(level.rt.FindAll<MusicManager>().size(), 1u);
}

TEST(LevelAudio, ARuntimeWithoutSoundBuildsNoneAndSaysNothing) {
  engine::Runtime rt;
  rt.log().SetEchoToStderr(false);
  rt.log().StartCapture();
  content::RegisterLevels(rt);
  rt.LoadSceneNow(content::LevelSceneName("hall"));
  rt.StepFrames(30, kFrame);
  EXPECT_FALSE(content::HasSounds(rt));
  // Instance is static, so this also needs the managers of earlier tests to be gone.
  EXPECT_FALSE(MusicManager::Instance);
  EXPECT_TRUE(rt.audio().mixer().GetFloat(content::kEffectsVolume).has_value());
  EXPECT_TRUE(rt.log().CapturedTexts(engine::LogLevel::Error).empty());
  content::PlaySound(rt, content::kPortalSound);  // a sound asked for anyway is skipped
  EXPECT_TRUE(rt.log().CapturedTexts(engine::LogLevel::Error).empty());
}

}  // namespace
}  // namespace game
