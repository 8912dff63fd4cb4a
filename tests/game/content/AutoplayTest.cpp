/*
 * Lets the Autoplay component run the game by itself and checks from outside that it gets round
 * the loop. One test starts in a level and waits for a second match there; the other starts in the
 * menu and waits until the menu has been left again. Both add the component to a running game and
 * then step time until a state is reached, with a limit in seconds on each wait. Presses are read
 * from the seat registry's delivery counts.
 */
#include "game/content/Autoplay.h"

#include <gtest/gtest.h>

#include "engine/input/SeatRegistry.h"
#include "game/content/HeadlessMatch.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/ReadyButton.h"
#include "tests/game/LevelFixture.h"
#include "tests/game/menu/MenuFixture.h"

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
  // At 50 frames a second these 600 steps are 12 of the match's 20 seconds, so the presses are
  // counted during play and the wait for the end, up to 15 seconds, covers the rest.
  level.rt.StepFrames(50 * 12, LevelFixture::kFrameSeconds);
  EXPECT_GE(level.rt.seats().DeliveredCount(0), 2u);
  EXPECT_GE(level.rt.seats().DeliveredCount(1), 2u);
  EXPECT_EQ(level.rt.seats().DeliveredCount(2), 0u) << "bots press nothing through the registry";

  // The end, the results, and a new match in the same arena.
  ASSERT_TRUE(level.rt.StepUntil([&] { return DeathManager::instance && DeathManager::instance->gameHasEnded; }, 15.0f,
                                 LevelFixture::kFrameSeconds));
  // This handle turns false once the old manager is destroyed. The static instance alone could not
  // show the reload, as it may already point to the new level's manager.
  const engine::Ref<DeathManager> ended = DeathManager::instance;
  ASSERT_TRUE(level.rt.StepUntil([&] { return !ended; }, 15.0f, LevelFixture::kFrameSeconds)) << "the level loads again";
  ASSERT_TRUE(level.rt.StepUntil([&] { return DeathManager::instance && DeathManager::instance->totalPlayers > 0 &&
                                              level.rt.time().TimeScale() > 0.0f; },
                                 5.0f, LevelFixture::kFrameSeconds))
      << "and its ready button is pressed";
}

// The demo's whole road: the menu's play, a match played by itself, the
// results' menu, and round again.
TEST(Autoplay, PlaysFromTheMenuToTheResultsAndBackToTheMenu) {
  game::MenuFixture menu;
  menu.prefs().SetInt("GameTimer", 0);  // 30 seconds
  menu.prefs().SetInt("PlayerCount", 2);
  menu.OpenMenu();
  {
    engine::Runtime::CreationBatch batch(menu.runtime);
    // The button is chosen while the creation batch is still open; the block then closes the batch
    // before the next step.
    menu.runtime.CreateEntity("Autoplay").AddComponent<Autoplay>().afterMatchButton = Autoplay::kMenuButton;
  }
  auto inScene = [&](const std::string& name) { return menu.runtime.ActiveSceneName() == name; };
  ASSERT_TRUE(menu.runtime.StepUntil([&] { return !inScene(kMenuScene); }, 5.0f, game::MenuFixture::kFrameSeconds));
  // The limit of 40 seconds covers the 30 of the match and the start before it. The instance is
  // tested first because there may be no manager yet.
  ASSERT_TRUE(menu.runtime.StepUntil([&] { return DeathManager::instance && DeathManager::instance->gameHasEnded; }, 40.0f,
                                     game::MenuFixture::kFrameSeconds));
  EXPECT_GT(menu.runtime.seats().DeliveredCount(1), 0u) << "the second human seat was pressed";
  ASSERT_TRUE(menu.runtime.StepUntil([&] { return inScene(kMenuScene); }, 12.0f, game::MenuFixture::kFrameSeconds));
  EXPECT_EQ(PlayerCountManager::instance->playerCount, 2);
  ASSERT_TRUE(menu.runtime.StepUntil([&] { return !inScene(kMenuScene); }, 5.0f, game::MenuFixture::kFrameSeconds)) << "and round again";
}

}  // namespace
}  // namespace game::content
