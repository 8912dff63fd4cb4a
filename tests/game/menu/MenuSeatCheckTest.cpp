/*
 * Checks the labels and the hop by which players find their seat in the menu. Labels fill in once
 * the figures have arrived, then follow the devices registered for the seats. Key presses and pad
 * events are queued on the runtime and take effect in the next step, so a step has to come between
 * an input and the checks on it.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/input/SeatRegistry.h"
#include "game/menu/MenuSeatCheck.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

struct Seats {
  explicit Seats(MenuFixture& m) : menu(m) {
    // Files each check under its own seat number, so the order in which they are found does not
    // matter.
    for (MenuSeatCheck* check : menu.runtime.FindAll<MenuSeatCheck>()) checks[check->seat] = check;
  }
  std::string Name(int seat) { return checks[seat]->nameLabel->text; }
  std::string Key(int seat) { return checks[seat]->keyLabel->text; }
  std::string State(int seat) { return menu.Figure(seat).GetComponent<engine::Animator>()->CurrentState(); }
  MenuFixture& menu;
  MenuSeatCheck* checks[10] = {};
};

TEST(MenuSeatCheck, NamesEachSeatWithItsKeyOnceItsFigureIsIn) {
  MenuFixture menu;
  menu.prefs().SetInt("PlayerCount", 3);
  menu.prefs().SetInt("BotCount", 6);
  menu.OpenMenuAndRun();
  Seats seats(menu);
  // This must be read before the run below, which brings the last figure in.
  EXPECT_EQ(seats.Name(9), "") << "the last figure is still on its way";
  menu.Run(7.0f);
  const auto& keys = engine::SeatRegistry::DefaultKeys();
  for (int seat = 0; seat < 3; ++seat) {
    EXPECT_EQ(seats.Name(seat), "P" + std::to_string(seat + 1));
    EXPECT_EQ(seats.Key(seat), engine::KeyName(keys[static_cast<size_t>(seat)]));
  }
  // The stored bot count of 6 is the number of seats to fill, humans included: 3 players leave
  // seats 3 to 5 for bots and 6 to 9 empty.
  for (int seat = 3; seat < 6; ++seat) EXPECT_EQ(seats.Name(seat), "Bot") << seat;
  for (int seat = 6; seat < 10; ++seat) EXPECT_EQ(seats.Name(seat), "") << seat;
  EXPECT_EQ(menu.runtime.seats().HumanSeats(), 3) << "devices may claim the humans' seats in the menu already";

  // A pad plugged in takes the first human seat.
  engine::InputEvent pad;
  pad.kind = engine::InputEvent::Kind::PadConnected;
  menu.runtime.input().Push(pad);
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  EXPECT_EQ(seats.Key(0), "Pad");
}

TEST(MenuSeatCheck, AHumanSeatsPressMakesItsFigureHopAndSayReady) {
  MenuFixture menu;
  menu.prefs().SetInt("PlayerCount", 2);
  menu.OpenMenuAndRun();
  menu.Run(7.5f);
  Seats seats(menu);
  const auto& keys = engine::SeatRegistry::DefaultKeys();
  menu.runtime.seats().PressKey(keys[1], menu.runtime.time().RealTime());
  // Both presses wait for the same step, so the bot's seat has the same chance to react as seat 1.
  menu.runtime.seats().PressKey(keys[4], menu.runtime.time().RealTime());  // a bot's seat
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  EXPECT_EQ(seats.State(1), MenuSeatCheck::kHopState);
  EXPECT_EQ(seats.Key(1), "Ready!");
  EXPECT_EQ(seats.State(4), "Idle") << "a bot's seat is nobody's to check";
  EXPECT_EQ(seats.State(0), "Idle");
  // By now the hop and the "Ready!" text have run out, and the label goes back to the key name.
  menu.Run(1.6f);
  EXPECT_EQ(seats.State(1), "Idle");
  EXPECT_EQ(seats.Key(1), engine::KeyName(keys[1]));
}

}  // namespace
}  // namespace game
