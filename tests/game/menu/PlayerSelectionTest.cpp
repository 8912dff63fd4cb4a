/*
 * Checks how the player count, the bots switch and the fill count decide what each of the ten menu
 * figures shows. Settings go in through the store before the menu opens or through button presses
 * afterwards. Results are read from the figures, the count label, the store and
 * PlayerCountManager, which have to agree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/match/PlayerCountManager.h"
#include "game/menu/ColorManager.h"
#include "game/menu/PlayerSelection.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

using engine::Color;

const Color kWhite = Color::White();
// An empty seat keeps its figure, drawn with zero alpha, so its colour can still be read and
// compared.
const Color kHidden = Color::White().WithAlpha(0.0f);

enum class Shown { Human, Bot, Empty };

// Checks only as many figures as the list has entries, counted from seat 0. A short list leaves
// the later figures unchecked.
void ExpectLineUp(MenuFixture& menu, const std::vector<Shown>& seats) {
  for (int seat = 0; seat < static_cast<int>(seats.size()); ++seat) {
    SCOPED_TRACE("figure " + std::to_string(seat));
    switch (seats[static_cast<size_t>(seat)]) {
      case Shown::Human:
        EXPECT_EQ(menu.Body(seat), ColorManager::instance->GetPlayerColor(seat));
        EXPECT_EQ(menu.Bat(seat), kWhite);
        EXPECT_TRUE(menu.Animated(seat));
        break;
      case Shown::Bot:
        // A bot's body is plain white and does not take the seat's player colour, which is what
        // sets it apart from a human here.
        EXPECT_EQ(menu.Body(seat), kWhite);
        EXPECT_EQ(menu.Bat(seat), kWhite);
        EXPECT_TRUE(menu.Animated(seat));
        break;
      case Shown::Empty:
        EXPECT_EQ(menu.Body(seat), kHidden);
        EXPECT_EQ(menu.Bat(seat), kHidden);
        EXPECT_FALSE(menu.Animated(seat));
        break;
    }
  }
}

TEST(PlayerSelection, AnEmptyStoreShowsOnePlayerAgainstNineBots) {
  MenuFixture menu;
  menu.OpenMenu();
  EXPECT_EQ(menu.Text("PlayerCountText"), "1 Player");
  EXPECT_EQ(PlayerCountManager::instance->playerCount, 1);
  ExpectLineUp(menu, {Shown::Human, Shown::Bot, Shown::Bot, Shown::Bot, Shown::Bot, Shown::Bot, Shown::Bot, Shown::Bot,
                      Shown::Bot, Shown::Bot});
  EXPECT_FALSE(menu.prefs().HasKey("PlayerCount")) << "opening the menu writes no count";
}

TEST(PlayerSelection, ArrowsStayBetweenOneAndTenAndStillSaveAndSkipTheEntrance) {
  struct Case {
    int stored;
    bool increase;
    int expected;
    const char* label;
  };
  // The first two cases press against an end and keep their count, 10 or 1. The others move one
  // step from 4, to 5 and to 3.
  const Case cases[] = {{10, true, 10, "10 Players"}, {1, false, 1, "1 Player"}, {4, true, 5, "5 Players"}, {4, false, 3, "3 Players"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    MenuFixture menu;
    menu.prefs().SetInt("PlayerCount", c.stored);
    menu.OpenMenu();
    // The flag is off when the menu opens, so finding it on for every figure below is the work of
    // the press.
    EXPECT_FALSE(menu.Figure(0).GetComponent<engine::Animator>()->GetBool(PlayerSelection::kQuickAppearFlag));
    // The arrows stay pressable at both ends, where the count cannot move.
    ASSERT_TRUE(menu.Press(c.increase ? "IncreasePlayers" : "DecreasePlayers"));
    EXPECT_EQ(menu.prefs().GetInt("PlayerCount", -1), c.expected);
    EXPECT_EQ(PlayerCountManager::instance->playerCount, c.expected);
    EXPECT_EQ(menu.Text("PlayerCountText"), c.label);
    for (int seat = 0; seat < kMaxSeats; ++seat) {
      EXPECT_TRUE(menu.Figure(seat).GetComponent<engine::Animator>()->GetBool(PlayerSelection::kQuickAppearFlag)) << seat;
    }
  }
}

TEST(PlayerSelection, TheLineUpFollowsPlayersBotsAndTheFillCount) {
  struct Case {
    const char* name;
    int players;
    int botsEnabled;
    int botCount;
    std::vector<Shown> seats;
  };
  const Shown H = Shown::Human, B = Shown::Bot, E = Shown::Empty;
  // Humans take the first seats. Bots then fill up to botCount in total, so 3 players and 6 seats
  // give 3 bots, while 7 players and 4 seats give none and no human is dropped. A lone player gets
  // bots even when they are switched off: with a fill count of 2, that is one.
  const Case cases[] = {
      {"bots off, 3 players", 3, 0, 10, {H, H, H, E, E, E, E, E, E, E}},
      {"bots on, 3 players, 6 seats", 3, 1, 6, {H, H, H, B, B, B, E, E, E, E}},
      {"bots on, 7 players, 4 seats", 7, 1, 4, {H, H, H, H, H, H, H, E, E, E}},
      {"a lone player with bots off still has a bot", 1, 0, 2, {H, B, E, E, E, E, E, E, E, E}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MenuFixture menu;
    menu.prefs().SetInt("PlayerCount", c.players);
    menu.prefs().SetInt("BotsEnabled", c.botsEnabled);
    menu.prefs().SetInt("BotCount", c.botCount);
    menu.OpenMenu();
    // The saved bots switch reaches the toggle a second in.
    menu.Run(1.2f);
    ExpectLineUp(menu, c.seats);
  }
}

TEST(PlayerSelection, ALonePlayerGetsBotsBackTheFrameAfterTheyAreSwitchedOff) {
  MenuFixture menu;
  menu.OpenMenu();
  // Waits until the saved switch has reached the toggle, about a second in, so the press acts on a
  // settled toggle.
  menu.Run(1.2f);
  ASSERT_TRUE(menu.Press("BotsToggle"));
  EXPECT_FALSE(menu.Get<engine::Toggle>("BotsToggle").IsOn());
  EXPECT_EQ(menu.prefs().GetInt("BotsEnabled", -1), 0) << "the switch is saved as the player set it";
  // The bots return in a frame update and not in the press itself, so one step is needed. The
  // stored 0 is checked before it, because the switch and the registry are meant to differ for a
  // lone player.
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  EXPECT_TRUE(PlayerCountManager::instance->botEnabled);
  // Two entries are enough: seat 0 is the player, and seat 1 shows that bots are back.
  ExpectLineUp(menu, {Shown::Human, Shown::Bot});
}

}  // namespace
}  // namespace game
