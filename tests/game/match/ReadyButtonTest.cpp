#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "game/content/Content.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "game/match/ReadyButton.h"

namespace game {
namespace {

TEST(ReadyButton, FirstPressReleasesTheFrozenMatchAndTheButtonGoesAway) {
  engine::Runtime runtime;
  engine::Entity& entity = runtime.CreateEntity("ready");
  engine::Button& button = entity.AddComponent<engine::Button>();
  ReadyButton& ready = entity.AddComponent<ReadyButton>();
  button.onClick.Add([&ready] { ready.SetReady(); });
  runtime.time().SetTimeScale(0.0f);  // held after the initial spawn

  EXPECT_TRUE(button.Press());
  EXPECT_EQ(runtime.time().TimeScale(), 1.0f);
  EXPECT_TRUE(ready.readyWasSet);
  EXPECT_FALSE(entity.ActiveSelf());

  runtime.time().SetTimeScale(0.0f);  // paused later in the match
  EXPECT_FALSE(button.Press()) << "the button is gone";
  ready.SetReady();
  EXPECT_EQ(runtime.time().TimeScale(), 0.0f) << "a second call does nothing";
}

// The level's initial spawn takes 0.3 s and a frame per seat, and its last
// step freezes time. A press at any moment of it starts the match once every
// seat is in place; none is lost.
TEST(ReadyButton, APressDuringTheInitialSpawnStartsTheMatchOnceEverySeatIsPlaced) {
  constexpr float kFrameSeconds = 0.02f;
  const int pressFrames[] = {1, 10, 16, 20, 22, 40};
  for (int pressFrame : pressFrames) {
    SCOPED_TRACE(testing::Message() << "pressed in frame " << pressFrame);
    engine::Runtime runtime;
    runtime.log().SetEchoToStderr(false);
    content::RegisterLevels(runtime);
    ASSERT_TRUE(runtime.LoadSceneNow(content::LevelSceneName("box")));
    PlayerCountManager::instance->playerCount = 2;
    PlayerCountManager::instance->minPlayersBotFillCount = 4;
    ReadyButton* ready = runtime.FindFirst<ReadyButton>();
    ASSERT_NE(ready, nullptr);
    engine::Ref<engine::Entity> readyEntity = ready->entity();
    engine::Button* button = readyEntity->GetComponent<engine::Button>();

    int spawnEndFrame = 0;
    int releaseFrame = 0;
    for (int frame = 1; frame <= 60; ++frame) {
      if (frame == pressFrame) {
        EXPECT_TRUE(button->Press());
      }
      runtime.Step(kFrameSeconds);
      if (!spawnEndFrame && DeathManager::instance->initialSpawnFinished) spawnEndFrame = frame;
      if (!releaseFrame && ready->readyWasSet) releaseFrame = frame;
    }
    ASSERT_GT(spawnEndFrame, 0);
    EXPECT_EQ(runtime.FindAll<PlayerMovement>().size(), 4u);
    EXPECT_EQ(runtime.time().TimeScale(), 1.0f) << "the match runs";
    EXPECT_FALSE(readyEntity->ActiveSelf()) << "the control is gone";
    // An early press is applied in the first frame after the spawn.
    EXPECT_EQ(releaseFrame, pressFrame > spawnEndFrame ? pressFrame : spawnEndFrame + 1);
  }
}

}  // namespace
}  // namespace game
