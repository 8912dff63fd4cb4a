/*
 * Checks how the bot switch and the fill count travel between the saved preferences, the player
 * count registry and the menu's controls. Values are saved before the menu opens, since they are
 * read on opening; after that the tests work the controls and look at the preferences, the
 * registry and the figures.
 */
#include <gtest/gtest.h>

#include "game/match/PlayerCountManager.h"
#include "game/menu/BotSelection.h"
#include "game/menu/PlayerSelection.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

bool EntranceSkipped(MenuFixture& menu) {
  return menu.Figure(0).GetComponent<engine::Animator>()->GetBool(PlayerSelection::kQuickAppearFlag);
}

TEST(BotSelection, SavedSwitchReachesTheToggleASecondInAndLeavesTheEntranceAlone) {
  MenuFixture menu;
  menu.prefs().SetInt("PlayerCount", 3);
  menu.prefs().SetInt("BotsEnabled", 0);
  menu.prefs().SetInt("BotCount", 6);
  menu.OpenMenuAndRun();
  const engine::Toggle& toggle = menu.Get<engine::Toggle>("BotsToggle");
  EXPECT_FALSE(PlayerCountManager::instance->botEnabled) << "the registry has the saved switch at once";
  EXPECT_EQ(PlayerCountManager::instance->minPlayersBotFillCount, 6);
  EXPECT_EQ(menu.Get<engine::Slider>("BotCountSlider").Value(), 6.0f);
  EXPECT_EQ(menu.Text("BotCountText"), "Min. Number Of Players+Bots: 6");
  EXPECT_TRUE(toggle.IsOn()) << "the toggle comes round a second later";
  // The two runs enclose the one second wait: still on after 0.9 s, changed by 1.1 s.
  menu.Run(0.9f);
  EXPECT_TRUE(toggle.IsOn());
  menu.Run(0.2f);
  EXPECT_FALSE(toggle.IsOn());
  // The late change of the toggle comes from loading, not from the player, so it must not cut the
  // entrance short.
  EXPECT_FALSE(EntranceSkipped(menu));
  EXPECT_FALSE(menu.Get<engine::Slider>("BotCountSlider").AcceptsInput()) << "the slider follows the switch";

  // Past the entrance, a switch shows the line-up at once.
  menu.Run(6.0f);
  ASSERT_TRUE(menu.Press("BotsToggle"));
  EXPECT_TRUE(EntranceSkipped(menu));
  EXPECT_EQ(menu.prefs().GetInt("BotsEnabled", -1), 1);
  EXPECT_TRUE(PlayerCountManager::instance->botEnabled);
  // The slider takes over the switch's state during a frame, so one has to pass before it accepts
  // input again.
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  EXPECT_TRUE(menu.Get<engine::Slider>("BotCountSlider").AcceptsInput());
}

TEST(BotSelection, TheSliderSavesTheFillCountAndShowsIt) {
  MenuFixture menu;
  menu.prefs().SetInt("PlayerCount", 2);
  menu.OpenMenuAndRun();
  EXPECT_EQ(PlayerCountManager::instance->minPlayersBotFillCount, 10) << "absent, ten seats";
  menu.Slide("BotCountSlider", 4.0f);
  EXPECT_EQ(menu.prefs().GetInt("BotCount", -1), 4);
  EXPECT_EQ(PlayerCountManager::instance->minPlayersBotFillCount, 4);
  EXPECT_EQ(menu.Text("BotCountText"), "Min. Number Of Players+Bots: 4");
  // Two humans filled up to four make seats 2 and 3 bots, which are white; from seat 4 on the
  // figures are transparent.
  EXPECT_EQ(menu.Body(3), engine::Color::White());
  EXPECT_EQ(menu.Body(4).a, 0.0f) << "the fifth seat is empty now";
}

}  // namespace
}  // namespace game
