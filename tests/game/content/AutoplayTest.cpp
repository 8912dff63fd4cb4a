#include "game/content/Autoplay.h"

#include <gtest/gtest.h>

#include "engine/input/SeatRegistry.h"
#include "game/content/HeadlessMatch.h"
#include "game/match/DeathManager.h"
#include "game/match/ReadyButton.h"
#include "tests/game/LevelFixture.h"

namespace game::content {
namespace {

TEST(Autoplay, StartsTheMatchPressesEveryHumanSeatThroughTheRegistryAndPlaysAgain) {
  LevelFixture level(2);
  PlayerCountManager::instance->timeForGame = 20.0f;
  {
    engine::Runtime::CreationBatch batch(level.rt);
    level.rt.CreateEntity("Autoplay").AddComponent<Autoplay>();
  }
  ASSERT_TRUE(level.rt.StepUntil([&] { return level.rt.time().TimeScale() > 0.0f && InitialSpawnFinished(level.rt); }, 5.0f,
                                 LevelFixture::kFrameSeconds));
  level.rt.StepFrames(50 * 12, LevelFixture::kFrameSeconds);
  EXPECT_GE(level.rt.seats().DeliveredCount(0), 2u);
  EXPECT_GE(level.rt.seats().DeliveredCount(1), 2u);
  EXPECT_EQ(level.rt.seats().DeliveredCount(2), 0u) << "bots press nothing through the registry";

  // The end, the results, and a new match in the same arena.
  ASSERT_TRUE(level.rt.StepUntil([&] { return DeathManager::instance && DeathManager::instance->gameHasEnded; }, 15.0f,
                                 LevelFixture::kFrameSeconds));
  const engine::Ref<DeathManager> ended = DeathManager::instance;
  ASSERT_TRUE(level.rt.StepUntil([&] { return !ended; }, 15.0f, LevelFixture::kFrameSeconds)) << "the level loads again";
  ASSERT_TRUE(level.rt.StepUntil([&] { return DeathManager::instance && DeathManager::instance->totalPlayers > 0 &&
                                              level.rt.time().TimeScale() > 0.0f; },
                                 5.0f, LevelFixture::kFrameSeconds))
      << "and its ready button is pressed";
}

}  // namespace
}  // namespace game::content
