/*
 * Checks that the choice between a timed match and a match with lives is restored from the
 * preference store, shown by one toggle and one slider, and saved again when it is switched.
 * Stored values have to be written before the menu opens, because its controls read them as they
 * start. From then on the tests press and slide by entity name and compare the settings, the
 * labels and the store.
 */
#include <gtest/gtest.h>

#include "game/content/StoredSettings.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/CountdownOrLivesToggle.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

TEST(CountdownOrLivesToggle, TheSavedModeSwitchesItsToggleOnAndShowsItsSetting) {
  struct Case {
    const char* stored;  // nullptr: no key
    PlayModeSelection mode;
    const char* toggleOn;
    const char* sliderShown;
    const char* sliderHidden;
  };
  // A missing key counts as Countdown. Opening the menu also writes the mode back, so the key
  // exists afterwards even in the first case.
  const Case cases[] = {
      {nullptr, PlayModeSelection::Countdown, "CountdownToggle", "TimeSlider", "LivesSlider"},
      {"Countdown", PlayModeSelection::Countdown, "CountdownToggle", "TimeSlider", "LivesSlider"},
      {"Lives", PlayModeSelection::Lives, "LivesToggle", "LivesSlider", "TimeSlider"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "absent");
    MenuFixture menu;
    if (c.stored) menu.prefs().SetString("PlayModeCL", c.stored);
    menu.OpenMenu();
    EXPECT_EQ(PlayerCountManager::instance->selectedPlayMode, c.mode);
    EXPECT_TRUE(menu.Get<engine::Toggle>(c.toggleOn).IsOn());
    EXPECT_EQ(menu.runtime.FindAll<engine::ToggleGroup>().front()->ActiveToggles().size(), 1u);
    EXPECT_TRUE(menu.Named(c.sliderShown).ActiveSelf());
    EXPECT_FALSE(menu.Named(c.sliderHidden).ActiveSelf());
    EXPECT_EQ(menu.prefs().GetString("PlayModeCL", ""), std::string(CountdownOrLivesToggle::ModeName(c.mode)));
    EXPECT_GE(menu.runtime.log().CountCaptured("selected mode: " + std::string(CountdownOrLivesToggle::ModeName(c.mode))), 1u);
  }
}

TEST(CountdownOrLivesToggle, SwitchingModesAppliesAndSavesOnlyTheShownSetting) {
  MenuFixture menu;
  menu.prefs().SetString("PlayModeCL", "Lives");
  menu.prefs().SetInt("PlayerLivesMax", 4);
  // This key holds a slider position, not a time: position 3 stands for 120 seconds.
  // PlayerLivesMax above holds the number of lives itself.
  menu.prefs().SetInt("GameTimer", 3);
  menu.OpenMenu();
  PlayerCountManager& settings = *PlayerCountManager::instance;
  EXPECT_EQ(settings.playerLives, 4);
  EXPECT_EQ(menu.Text("LivesText"), "4 lives each");

  ASSERT_TRUE(menu.Press("CountdownToggle"));
  EXPECT_EQ(settings.selectedPlayMode, PlayModeSelection::Countdown);
  EXPECT_FALSE(menu.Get<engine::Toggle>("LivesToggle").IsOn());
  EXPECT_EQ(settings.timeForGame, 120.0f);
  EXPECT_EQ(menu.Text("TimeText"), content::MatchLengthTexts()[3]);
  EXPECT_TRUE(menu.Named("TimeSlider").ActiveSelf());
  EXPECT_FALSE(menu.Named("LivesSlider").ActiveSelf());
  EXPECT_EQ(menu.prefs().GetString("PlayModeCL", ""), "Countdown");

  // A press on the toggle that is on keeps it on.
  ASSERT_TRUE(menu.Press("CountdownToggle"));
  EXPECT_TRUE(menu.Get<engine::Toggle>("CountdownToggle").IsOn());
  // The slider can still be moved while hidden, but in countdown mode its value reaches neither
  // the settings nor the store.
  menu.Slide("LivesSlider", 7.0f);
  EXPECT_EQ(settings.playerLives, 4) << "the hidden lives are not applied";
  EXPECT_EQ(menu.prefs().GetInt("PlayerLivesMax", -1), 4);
}

}  // namespace
}  // namespace game
