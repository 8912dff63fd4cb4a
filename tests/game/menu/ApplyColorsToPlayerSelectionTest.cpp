#include <gtest/gtest.h>

#include "game/match/PlayerCountManager.h"
#include "game/menu/ColorManager.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

// The splash shows the ten figures in the seat colours, bots or not.
TEST(ApplyColorsToPlayerSelection, TintsEveryFigureButItsBatAFifthOfASecondIn) {
  MenuFixture menu;
  menu.runtime.LoadSceneNow(content::kSplashScene);
  const engine::Color bat = menu.Bat(4);
  menu.runtime.StepFrames(9, MenuFixture::kFrameSeconds);
  EXPECT_EQ(menu.Body(4), engine::Color::White());
  menu.runtime.StepFrames(2, MenuFixture::kFrameSeconds);
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    EXPECT_EQ(menu.Body(seat), ColorManager::instance->GetPlayerColor(seat)) << seat;
    EXPECT_EQ(menu.Bat(seat), bat) << seat;
  }
}

}  // namespace
}  // namespace game
