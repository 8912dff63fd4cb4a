/*
 * Checks that the menu's switches agree in three places: the store, the toggle and
 * PlayerCountManager. One table-driven test covers loading and saving for three switches, and a
 * second checks that a team press is logged.
 */
#include <gtest/gtest.h>

#include "game/match/PlayerCountManager.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

// The team switch and the two pickup switches: what the store says reaches
// the toggle and the registry, and a press is saved as 1 or 0.
TEST(MenuSwitches, StoredValuesSetTheTogglesAndPressesSaveThem) {
  struct Switch {
    const char* toggle;
    const char* key;
    // What the switch shows when its key is not in the store.
    bool absent;
    // A pointer to member lets one loop read a different field for each switch.
    bool PlayerCountManager::*field;
  };
  const Switch switches[] = {
      {"TeamToggle", "TeamMode", false, &PlayerCountManager::isTeamGame},
      {"ShieldToggle", "ShieldAllowed", true, &PlayerCountManager::allowShields},
      {"CrystalsToggle", "CrystalsAllowed", true, &PlayerCountManager::allCrystals},
  };
  for (const Switch& s : switches) {
    // Here -1 means that nothing is stored, so the default applies.
    for (int stored : {-1, 0, 1}) {
      SCOPED_TRACE(std::string(s.key) + " " + std::to_string(stored));
      MenuFixture menu;
      if (stored >= 0) menu.prefs().SetInt(s.key, stored);
      menu.OpenMenu();
      const bool expected = stored < 0 ? s.absent : stored == 1;
      EXPECT_EQ(menu.Get<engine::Toggle>(s.toggle).IsOn(), expected);
      EXPECT_EQ(PlayerCountManager::instance.get()->*s.field, expected);
      ASSERT_TRUE(menu.Press(s.toggle));
      // With no stored value the shield switch starts on, so a press saves 0 and clears the field.
      EXPECT_EQ(menu.prefs().GetInt(s.key, -1), expected ? 0 : 1);
      EXPECT_EQ(PlayerCountManager::instance.get()->*s.field, !expected);
    }
  }
}

TEST(TeamGameToggle, APressRefreshesTheLineUpAndSaysSo) {
  MenuFixture menu;
  menu.OpenMenu();
  ASSERT_TRUE(menu.Press("TeamToggle"));
  EXPECT_EQ(menu.runtime.log().CountCaptured("toggle clicked"), 1u);
}

}  // namespace
}  // namespace game
