/*
 * Exercises the colour screen from its buttons down to the stored preferences. Colours live in
 * three places: the working copy the picker edits, the colours in effect, and the store. Apply
 * carries the working copy into the other two, while cancel overwrites it with the colours in
 * effect. The tests compare these places after each press, along with the preview picture and the
 * line-up behind the screen.
 */
#include <gtest/gtest.h>

#include "engine/ui/ColorPicker.h"
#include "engine/ui/Image.h"
#include "game/menu/ColorManager.h"
#include "game/menu/PlayerCustomizationScript.h"
#include "game/menu/PlayerCustomizationSelection.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

using engine::Color;

const Color kEdited{0.2f, 0.4f, 0.6f, 1.0f};

// A menu with the colour screen already open on seat 0, labelled "Player 1", so a test can start
// pressing its buttons at once.
struct ColourScreen : MenuFixture {
  ColourScreen() {
    OpenMenu();
    Press("ColoursButton");
    runtime.Step(kFrameSeconds);
  }
  engine::ColorPicker& Picker() { return Get<engine::ColorPicker>("ColorPicker"); }
  // The preview on this screen. The inherited Body(seat) reads a figure in the line-up instead,
  // which shows only applied colours.
  Color Picture() { return Get<engine::Image>("Body").color; }
  std::string Seat() { return Text("SeatText"); }
  // One key stands for all ten, since applying writes ColorPlayer0 to ColorPlayer9 together.
  bool StoreHasColours() { return prefs().HasKey("ColorPlayer0"); }
};

TEST(PlayerCustomizationSelection, StepsThroughTheTenSeatsAndStopsAtBothEnds) {
  ColourScreen screen;
  auto& previous = screen.Get<engine::Button>("PreviousPlayer");
  auto& next = screen.Get<engine::Button>("NextPlayer");
  EXPECT_EQ(screen.Seat(), "Player 1");
  EXPECT_FALSE(previous.interactable);
  EXPECT_TRUE(next.interactable);
  // Press returns false on a button that is not interactable, so this also shows that the stepper
  // cannot go below the first seat.
  EXPECT_FALSE(screen.Press("PreviousPlayer"));
  for (int seat = 1; seat < 10; ++seat) {
    ASSERT_TRUE(screen.Press("NextPlayer"));
    EXPECT_EQ(screen.Seat(), "Player " + std::to_string(seat + 1));
    EXPECT_EQ(screen.Picture(), ColorManager::instance->GetPlayerColor(seat)) << "the picture shows the seat";
    EXPECT_EQ(screen.Picker().GetColor(), ColorManager::instance->GetPlayerColor(seat));
  }
  // Nine presses from index 0 end at index 9, labelled "Player 10".
  EXPECT_FALSE(next.interactable);
  EXPECT_TRUE(previous.interactable);
  EXPECT_FALSE(screen.Press("NextPlayer"));
  EXPECT_EQ(screen.Get<PlayerCustomizationSelection>("PlayerCustomizationSelection").currentIndex, 9);
}

TEST(PlayerCustomizationScript, EditsStayInTheWorkingCopyUntilApplied) {
  ColourScreen screen;
  screen.Press("NextPlayer");
  screen.Press("NextPlayer");
  screen.Press("NextPlayer");
  // Taken after three steps, on seat 3, and before the edit, so the later checks have the
  // untouched colour to compare with.
  const Color before = ColorManager::instance->GetPlayerColor(3);
  screen.Picker().SetColor(kEdited);
  EXPECT_EQ(ColorManager::instance->GetCustomizeColor(3), kEdited);
  EXPECT_EQ(screen.Picture(), kEdited);
  EXPECT_EQ(ColorManager::instance->GetPlayerColor(3), before);

  // Cancel: the colours in effect and the store stay as they were.
  ASSERT_TRUE(screen.Press("CancelColorsButton"));
  EXPECT_EQ(screen.screens().Shown(), nullptr);
  EXPECT_EQ(ColorManager::instance->GetPlayerColor(3), before);
  // Cancelling resets the working copy too, otherwise the edit would turn up again when the screen
  // is reopened.
  EXPECT_EQ(ColorManager::instance->GetCustomizeColor(3), before);
  EXPECT_FALSE(screen.StoreHasColours());

  // Opened again, the screen shows the colour in effect, not the one
  // cancelled.
  ASSERT_TRUE(screen.Press("ColoursButton"));
  EXPECT_EQ(screen.Picture(), before);
  EXPECT_EQ(screen.Picker().GetColor(), before);
  ASSERT_TRUE(screen.Press("CancelColorsButton"));

  // Apply: in effect, saved, and the line-up shows it.
  ASSERT_TRUE(screen.Press("IncreasePlayers"));
  // Three presses raise the count from 1 to 4, which makes seat 3 a human seat. A bot's figure is
  // white whatever its seat colour, so the last check of this test depends on it.
  ASSERT_TRUE(screen.Press("IncreasePlayers"));
  ASSERT_TRUE(screen.Press("IncreasePlayers"));
  ASSERT_TRUE(screen.Press("ColoursButton"));
  screen.runtime.Step(MenuFixture::kFrameSeconds);
  EXPECT_EQ(screen.Seat(), "Player 4") << "the stepper stays where it was while the menu is open";
  ASSERT_TRUE(screen.Press("Swatch"));
  // Pressing "Swatch" picks the first swatch in the picker's list, so this is the colour expected
  // everywhere after Apply.
  const Color swatch = screen.Picker().swatches.front();
  ASSERT_TRUE(screen.Press("ApplyColorsButton"));
  EXPECT_EQ(ColorManager::instance->GetPlayerColor(3), swatch);
  EXPECT_EQ(screen.prefs().GetString("ColorPlayer3", ""), FormatHexColor(swatch));
  EXPECT_EQ(screen.Body(3), swatch);
}

TEST(PlayerCustomizationScript, FactoryColoursTakeEffectOnlyWhenApplied) {
  ColourScreen screen;
  ColorManager& colors = *ColorManager::instance;
  // Puts a colour in effect that is not the factory one, without saving it, so that a reset can be
  // told apart from no change.
  for (int seat = 0; seat < 10; ++seat) colors.ChangeColor(seat, kEdited);
  // Brings the working copy into line with the colours just set, so the screen starts without
  // pending edits.
  colors.DiscardCustomizedColors();
  screen.Press("NextPlayer");
  ASSERT_TRUE(screen.Press("ResetColorsButton"));
  // The reset reaches only the working copy and the preview. The next two checks show the colour
  // in effect and the store unchanged.
  EXPECT_EQ(screen.Picture(), colors.originalColors[1]);
  EXPECT_EQ(colors.GetPlayerColor(1), kEdited);
  EXPECT_FALSE(screen.StoreHasColours());
  ASSERT_TRUE(screen.Press("ApplyColorsButton"));
  // Apply saves every seat, not just seat 1, which is the one on screen.
  for (int seat = 0; seat < 10; ++seat) {
    EXPECT_EQ(screen.prefs().GetString("ColorPlayer" + std::to_string(seat), ""), FormatHexColor(colors.originalColors[seat])) << seat;
  }
}

TEST(PlayerCustomizationScript, ShowsEachSeatsWeaponPicture) {
  ColourScreen screen;
  ColorManager::instance->playerWeapons = {"bat", "club"};
  screen.Press("NextPlayer");
  EXPECT_EQ(screen.Get<engine::Image>("Weapon").image, "club");
  screen.Press("NextPlayer");
  // Two weapons cover seats 0 and 1, so seat 2 starts again at the front of the list.
  EXPECT_EQ(screen.Get<engine::Image>("Weapon").image, "bat") << "past the list, the first";
}

}  // namespace
}  // namespace game
