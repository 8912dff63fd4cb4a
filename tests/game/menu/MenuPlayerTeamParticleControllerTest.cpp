/*
 * Runs a menu through simulated time and checks which figures glow, and in which colour. A glow
 * needs three things at once: teams switched on, its seat in play and the entrance over at about
 * seven seconds. The tests change each of these by stored settings, button presses and elapsed
 * time, then read the glow entities back.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/ColorManager.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

engine::Entity& Glow(MenuFixture& menu, int seat) { return *MenuFixture::Find(menu.Figure(seat), "TeamIndicator"); }

TEST(MenuPlayerTeamParticleController, GlowsInTeamColoursForTheSeatsInPlayFromSevenSecondsOn) {
  MenuFixture menu;
  menu.prefs().SetInt("TeamMode", 1);
  menu.prefs().SetInt("PlayerCount", 4);
  menu.prefs().SetInt("BotsEnabled", 0);
  menu.OpenMenuAndRun();
  // Stops short of seven seconds, and the 0.6 s run further down passes it, so the two loops
  // bracket the moment the glows light up.
  menu.Run(6.5f);
  for (int seat = 0; seat < kMaxSeats; ++seat) EXPECT_FALSE(Glow(menu, seat).ActiveSelf()) << "dark during the entrance " << seat;
  menu.Run(0.6f);
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    SCOPED_TRACE(seat);
    const bool inPlay = seat < 4;
    EXPECT_EQ(Glow(menu, seat).ActiveSelf(), inPlay);
    if (!inPlay) continue;
    // Teams alternate by seat: seats 0 and 2 give team 0, seats 1 and 3 give team 1.
    const engine::Color team = ColorManager::instance->GetTeamColor(seat & 1);
    EXPECT_EQ(Glow(menu, seat).GetComponent<engine::ParticleSystem>()->startColor, team.WithAlpha(0.15f));
  }

  // Teams off: every glow goes dark at once.
  ASSERT_TRUE(menu.Press("TeamToggle"));
  for (int seat = 0; seat < kMaxSeats; ++seat) EXPECT_FALSE(Glow(menu, seat).ActiveSelf()) << seat;
  // And on again with more seats: the refresh follows.
  ASSERT_TRUE(menu.Press("IncreasePlayers"));
  ASSERT_TRUE(menu.Press("TeamToggle"));
  // The count rose from 4 to 5 while teams were off, and bots are disabled, so seats 0 to 4 glow.
  for (int seat = 0; seat < kMaxSeats; ++seat) EXPECT_EQ(Glow(menu, seat).ActiveSelf(), seat < 5) << seat;
}

TEST(MenuPlayerTeamParticleController, ARefreshDuringTheEntranceLeavesTheGlowsDark) {
  MenuFixture menu;
  menu.OpenMenuAndRun();
  // Nothing is stored, so teams start off and this press switches them on.
  ASSERT_TRUE(menu.Press("TeamToggle"));
  for (int seat = 0; seat < kMaxSeats; ++seat) EXPECT_FALSE(Glow(menu, seat).ActiveSelf()) << seat;
  menu.Run(7.1f);
  for (int seat = 0; seat < kMaxSeats; ++seat) EXPECT_TRUE(Glow(menu, seat).ActiveSelf()) << "one player and nine bots " << seat;
}

}  // namespace
}  // namespace game
