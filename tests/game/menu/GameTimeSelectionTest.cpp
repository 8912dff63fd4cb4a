/*
 * Checks how the match length and lives sliders turn a position into a setting, a label and a
 * stored value, and how they find that position again when the menu is reopened. The match length
 * is stored as its position and the lives as their number, so only the lives have to be converted
 * back on loading. The last test leaves the menu out and wires a toggle and a slider by hand, to
 * control which of them starts first.
 */
#include <gtest/gtest.h>

#include "game/content/StoredSettings.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/CountdownOrLivesToggle.h"
#include "game/menu/GameTimeSelection.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

// Positions count from zero: position 1 is the second length, 60 seconds, and position 3 on the
// lives slider is five lives.
TEST(GameTimeSelection, AnEmptyStoreOpensOnTheSecondMatchLengthAndFiveLives) {
  MenuFixture menu;
  menu.OpenMenu();
  EXPECT_EQ(menu.Get<engine::Slider>("TimeSlider").Value(), 1.0f);
  EXPECT_EQ(menu.Get<engine::Slider>("LivesSlider").Value(), 3.0f);
  EXPECT_EQ(PlayerCountManager::instance->timeForGame, 60.0f);
  EXPECT_EQ(menu.Text("TimeText"), content::MatchLengthTexts()[1]);
  EXPECT_GE(menu.runtime.log().CountCaptured("display countdown text"), 1u);
}

TEST(GameTimeSelection, LivesAreStoredAsTheirNumberAndComeBackToTheirPosition) {
  MenuFixture menu;
  menu.prefs().SetString("PlayModeCL", "Lives");
  menu.OpenMenu();
  // Position 1 stands for three lives. The store must receive 3, and the reload below must turn
  // that 3 back into position 1, not move the slider to position 3.
  menu.Slide("LivesSlider", 1.0f);
  EXPECT_EQ(PlayerCountManager::instance->playerLives, 3);
  EXPECT_EQ(menu.prefs().GetInt("PlayerLivesMax", -1), 3);
  EXPECT_EQ(menu.Text("LivesText"), "3 lives each");
  EXPECT_GE(menu.runtime.log().CountCaptured("display lives text"), 1u);

  menu.runtime.LoadSceneNow(content::kMenuScene);
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  EXPECT_EQ(menu.Get<engine::Slider>("LivesSlider").Value(), 1.0f);
  EXPECT_EQ(menu.prefs().GetInt("PlayerLivesMax", -1), 3);
}

TEST(GameTimeSelection, TheTimeSliderSetsTheMatchLengthAtEachPosition) {
  MenuFixture menu;
  menu.OpenMenu();
  const float seconds[] = {30.0f, 60.0f, 90.0f, 120.0f, 180.0f};
  // Stops the test if the game's list and this one differ in length, before the loop indexes both
  // with the same position.
  ASSERT_EQ(content::MatchLengthsSeconds().size(), std::size(seconds));
  for (int p = 4; p >= 0; --p) {
    menu.Slide("TimeSlider", static_cast<float>(p));
    EXPECT_EQ(PlayerCountManager::instance->timeForGame, seconds[p]);
    EXPECT_EQ(menu.Text("TimeText"), content::MatchLengthTexts()[static_cast<size_t>(p)]);
    EXPECT_EQ(menu.prefs().GetInt("GameTimer", -1), p);
  }
}

// A mode toggle that starts before the match time would save the sliders'
// scene values over the saved choice if the match time took its update.
TEST(GameTimeSelection, AModeToggleStartingFirstDoesNotSaveOverTheSavedChoice) {
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  runtime.preferences().SetInt("GameTimer", 3);
  {
    engine::Runtime::CreationBatch batch(runtime);
    runtime.CreateEntity("settings").AddComponent<PlayerCountManager>();
    // Created before the match time's entity, so that the toggle starts first, which is the order
    // under test.
    engine::Entity& toggleEntity = runtime.CreateEntity("countdown");
    engine::Toggle& toggle = toggleEntity.AddComponent<engine::Toggle>();
    auto& mode = toggleEntity.AddComponent<CountdownOrLivesToggle>();
    toggle.onValueChanged.Subscribe([&mode](bool) { mode.OnToggleChanged(); });

    auto& times = runtime.CreateEntity("times").AddComponent<GameTimeSelection>();
    times.availableGameTimes = {30.0f, 60.0f, 90.0f, 120.0f};
    times.textToDisplay = {"a", "b", "c", "d"};
    engine::Slider& slider = runtime.CreateEntity("time").AddComponent<engine::Slider>();
    slider.wholeNumbers = true;
    // Four lengths give positions 0 to 3, so the saved 3 is the last valid one and selects 120
    // seconds.
    slider.SetMaxValue(3.0f);
    times.timeSlider = slider;
    // The same wiring as for the toggle: any value change of the slider, including one made while
    // starting up, reaches the match time through this handler.
    slider.onValueChanged.Subscribe([&times](float) { times.UpdateGameTimeValues(); });
  }
  runtime.Step(0.02f);
  EXPECT_EQ(runtime.preferences().GetInt("GameTimer", -1), 3);
  EXPECT_EQ(PlayerCountManager::instance->timeForGame, 120.0f);
}

}  // namespace
}  // namespace game
