/*
 * Feeds pointer events, arrow moves and layout passes to the UI system and checks what the
 * controls do with them. A pointer belongs to the control it went down on until it comes up, so a
 * button can tell a click from a drag and a slider can follow its finger. Arrows go to the focused
 * control first, and the focus moves on when that control has no use for the step. Update picks a
 * focus by priority, so tests that need one call it or set the focus themselves. Seat buttons
 * differ: their presses are queued and delivered by Step.
 */
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/Runtime.h"
#include "engine/input/SeatButton.h"
#include "engine/input/SeatRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/ColorPickerArea.h"
#include "engine/ui/ControlGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

// A 1920x1080 window, so reference points are pixels (with y turned over).
struct UiFixture {
  Runtime rt;
  NullRenderBackend backend;

  UiFixture() {
    rt.SetRenderBackend(&backend);
    rt.ui().SetScreen(ScreenView(1920.0f, 1080.0f));
  }
  // Turns a reference point, whose y runs up, into a pixel: (500, 400) becomes (500, 680).
  Vec2 Pixel(Vec2 reference) const { return {reference.x, 1080.0f - reference.y}; }
  // at is the button's centre, so a button at (500, 500) covers 400 to 600 across and 450 to 550
  // up. Each click writes through presses, which must stay valid as long as the button can be
  // pressed.
  Button& AddButton(const char* name, Vec2 at, int* presses, int focusPriority = 0) {
    Entity& e = rt.CreateEntity(name);
    e.AddComponent<Image>().rect = {at, {200.0f, 100.0f}};
    Button& b = e.AddComponent<Button>();
    b.focusPriority = focusPriority;
    b.onClick.Add([presses] { ++*presses; });
    return b;
  }
};

TEST(UiSystem, AButtonIsPressedWhenThePointerComesUpOnTheControlItWentDownOn) {
  UiFixture f;
  int presses = 0;
  f.AddButton("play", {500.0f, 500.0f}, &presses);
  UiSystem& ui = f.rt.ui();
  ui.PointerDown(0, f.Pixel({510.0f, 490.0f}), 0.0);
  EXPECT_EQ(presses, 0);
  // Up at another point than down, but still within the same button, counts as a click.
  ui.PointerUp(0, f.Pixel({520.0f, 500.0f}));
  EXPECT_EQ(presses, 1);
  // Dragged off before letting go: no press.
  ui.PointerDown(0, f.Pixel({510.0f, 490.0f}), 0.0);
  ui.PointerUp(0, f.Pixel({900.0f, 900.0f}));
  EXPECT_EQ(presses, 1);
  // Outside every control.
  ui.PointerDown(0, f.Pixel({50.0f, 50.0f}), 0.0);
  ui.PointerUp(0, f.Pixel({50.0f, 50.0f}));
  EXPECT_EQ(presses, 1);
}

TEST(UiSystem, FingersOnSeatButtonsPressTheirSeatsAtOnceThroughTheRegistry) {
  UiFixture f;
  int direct = 0;
  for (int seat = 0; seat < 2; ++seat) {
    // The buttons span 200 to 400 and 600 to 800, so each finger below touches one seat.
    Button& b = f.AddButton("seat", {300.0f + 400.0f * seat, 100.0f}, &direct);
    b.entity().AddComponent<SeatButton>().seat = seat;
  }
  std::vector<int> seats;
  f.rt.seats().onSeatPressed.Subscribe([&](const SeatPress& p) { seats.push_back(p.seat); });
  UiSystem& ui = f.rt.ui();
  ui.PointerDown(1, f.Pixel({300.0f, 100.0f}), 0.0);
  ui.PointerDown(2, f.Pixel({700.0f, 100.0f}), 0.0);  // a second finger while the first is down
  // The second finger is never lifted, yet its seat is pressed below: a seat button acts when the
  // pointer goes down, not when it comes up.
  ui.PointerUp(1, f.Pixel({300.0f, 100.0f}));
  EXPECT_TRUE(seats.empty());  // queued for the next frame
  f.rt.Step(0.02f);
  EXPECT_EQ(seats, (std::vector<int>{0, 1}));
  EXPECT_EQ(direct, 0);  // the seat's control presses the button, not the pointer
}

TEST(UiSystem, TheFocusGoesToTheFirstControlByPriorityMovesWithArrowsAndPresses) {
  UiFixture f;
  int left = 0, right = 0, pause = 0;
  f.AddButton("left", {500.0f, 500.0f}, &left);
  f.AddButton("right", {1400.0f, 500.0f}, &right, 5);
  f.AddButton("pause", {100.0f, 540.0f}, &pause, -1);
  UiSystem& ui = f.rt.ui();
  // Picks the focus, which goes to the highest priority, 5, although this button was added second.
  ui.Update();
  ASSERT_NE(ui.Focused(), nullptr);
  EXPECT_EQ(ui.Focused()->entity().name, "right");
  ui.Navigate({-1.0f, 0.0f});
  EXPECT_EQ(ui.Focused()->entity().name, "left");
  ui.Navigate({-1.0f, 0.0f});
  EXPECT_EQ(ui.Focused()->entity().name, "pause");  // reached only by moving there
  EXPECT_TRUE(ui.ActivateFocused());
  EXPECT_EQ(pause, 1);
  // The click has already been delivered, and the control still reports itself as pressed.
  EXPECT_TRUE(ui.IsPressed(*ui.Focused()));
  // One step on from the pause lands on the left button, not on the one with the highest priority.
  ui.FocusNext(1);
  EXPECT_EQ(ui.Focused()->entity().name, "left");

  // The focused control goes away: the focus moves on, never to the pause.
  f.rt.FindByName("left")->SetActive(false);
  f.rt.FindByName("right")->SetActive(false);
  ui.Update();
  // The pause button is still active, but its negative priority keeps Update from choosing it, so
  // there is no focus at all.
  EXPECT_EQ(ui.Focused(), nullptr);
  EXPECT_FALSE(ui.ActivateFocused());
}

TEST(UiSystem, SlidersFollowTheirPointerAndStepWithArrowsTogglesFlip) {
  UiFixture f;
  Entity& s = f.rt.CreateEntity("slider");
  s.AddComponent<Image>().rect = {{1000.0f, 300.0f}, {400.0f, 40.0f}};
  Slider& slider = s.AddComponent<Slider>();
  slider.SetMaxValue(10.0f);
  UiSystem& ui = f.rt.ui();
  ui.PointerDown(3, f.Pixel({900.0f, 300.0f}), 0.0);
  // The slider spans 800 to 1200, so 900 is a quarter of the way: 0.25 * 10 = 2.5. It takes its
  // value on the way down, before any move.
  EXPECT_NEAR(slider.Value(), 2.5f, 1e-4f);
  ui.PointerMove(3, f.Pixel({1200.0f, 320.0f}));
  EXPECT_NEAR(slider.Value(), 10.0f, 1e-4f);
  ui.PointerUp(3, f.Pixel({1200.0f, 320.0f}));
  // Update has not run here, so the focus is set by hand before the arrow is sent.
  ui.SetFocus(&slider);
  ui.Navigate({-1.0f, 0.0f});
  EXPECT_NEAR(slider.Value(), 9.0f, 1e-4f);

  Entity& t = f.rt.CreateEntity("toggle");
  t.AddComponent<Image>().rect = {{300.0f, 800.0f}, {80.0f, 80.0f}};
  Toggle& toggle = t.AddComponent<Toggle>();
  ui.PointerDown(0, f.Pixel({300.0f, 800.0f}), 0.0);
  ui.PointerUp(0, f.Pixel({300.0f, 800.0f}));
  EXPECT_TRUE(toggle.IsOn());
}

TEST(UiSystem, TheLayoutPassPlacesChildrenInARowAndSharesTheWidthWhenItControlsIt) {
  UiFixture f;
  Entity& row = f.rt.CreateEntity("row");
  // The position is the row's centre, so with a width of 620 it reaches from 690 to 1310.
  row.AddComponent<Image>().rect = {{1000.0f, 500.0f}, {620.0f, 60.0f}, anchors::kTopRight};
  HorizontalLayoutGroup& group = row.AddComponent<HorizontalLayoutGroup>();
  group.spacing = 10.0f;
  group.paddingLeft = 20.0f;
  std::vector<Image*> icons;
  for (int i = 0; i < 3; ++i) {
    Entity& icon = f.rt.CreateEntity("icon");
    icon.SetParent(&row);
    icons.push_back(&icon.AddComponent<Image>());
    icons.back()->rect.size = {50.0f, 50.0f};
  }
  Entity& hidden = f.rt.CreateEntity("hidden");
  hidden.SetParent(&row);
  hidden.AddComponent<Image>();
  // An inactive child takes no place. Counted as a fourth, it would shrink the shared width below
  // to (620 - 20 - 30) / 4 = 142.5.
  hidden.SetActive(false);

  f.rt.ui().Layout();
  // Left edge 1000 - 310 + 20 = 710; each 50 wide, 10 apart.
  EXPECT_FLOAT_EQ(icons[0]->rect.position.x, 735.0f);
  EXPECT_FLOAT_EQ(icons[1]->rect.position.x, 795.0f);
  EXPECT_FLOAT_EQ(icons[2]->rect.position.x, 855.0f);
  EXPECT_FLOAT_EQ(icons[2]->rect.position.y, 500.0f);
  // The children take over the row's anchor; with another one, the same reference position would
  // drift away from the row on windows that are not 16:9.
  EXPECT_EQ(icons[2]->rect.anchor, anchors::kTopRight);
  // Without childControlWidth the pass moves the children but leaves their sizes alone.
  EXPECT_FLOAT_EQ(icons[0]->rect.size.x, 50.0f);

  group.childControlWidth = true;
  f.rt.ui().Layout();
  // (620 - 20 - 2 * 10) / 3 each.
  const float width = (620.0f - 20.0f - 20.0f) / 3.0f;
  for (Image* icon : icons) EXPECT_FLOAT_EQ(icon->rect.size.x, width);
  // The third centre is about 1213.3, and half a width more gives 1310, the row's right edge, so
  // the shares fill the row exactly.
  EXPECT_FLOAT_EQ(icons[2]->rect.position.x, 710.0f + 2 * (width + 10.0f) + width / 2);
}

TEST(UiSystem, AColourSquareFollowsThePointerAndTakesTheArrowsUntilItsEdge) {
  UiFixture f;
  Entity& pickerEntity = f.rt.CreateEntity("picker");
  ColorPicker& picker = pickerEntity.AddComponent<ColorPicker>();
  picker.SetColor({1.0f, 0.0f, 0.0f, 1.0f});
  Entity& squareEntity = f.rt.CreateEntity("square");
  squareEntity.AddComponent<Image>().rect = {{500.0f, 500.0f}, {400.0f, 400.0f}};
  auto& square = squareEntity.AddComponent<ColorPickerArea>();
  square.picker = picker;
  // Above the apply button's 0, so that Update below gives the square the focus.
  square.focusPriority = 5;
  int presses = 0;
  f.AddButton("apply", {500.0f, 100.0f}, &presses);
  UiSystem& ui = f.rt.ui();

  // Down at the square's middle, dragged to its top left corner and past it.
  ui.PointerDown(0, f.Pixel({500.0f, 500.0f}), 0.0);
  EXPECT_NEAR(picker.GetHsv().s, 0.5f, 1e-3f);
  EXPECT_NEAR(picker.GetHsv().v, 0.5f, 1e-3f);
  // The square spans 300 to 700 both ways. The pointer at (250, 760) is outside but still held, so
  // saturation clamps to 0 and value to 1.
  ui.PointerMove(0, f.Pixel({250.0f, 760.0f}));
  ui.PointerUp(0, f.Pixel({250.0f, 760.0f}));
  EXPECT_EQ(picker.GetColor(), Color::White());
  EXPECT_EQ(presses, 0);

  ui.Update();
  ASSERT_EQ(ui.Focused(), &square);
  ui.Navigate({1.0f, 0.0f});
  EXPECT_NEAR(picker.GetHsv().s, 0.05f, 1e-5f) << "right raises the saturation";
  EXPECT_EQ(ui.Focused(), &square);
  // The value is already 1, so the square refuses the step and a control further up is looked for;
  // apply lies below, so the focus stays.
  ui.Navigate({0.0f, 1.0f});
  EXPECT_EQ(ui.Focused(), &square) << "at the top edge up finds nothing above";
  ui.Navigate({0.0f, -1.0f});
  EXPECT_NEAR(picker.GetHsv().v, 0.95f, 1e-5f);
  // One step down has left 0.95, and 19 more of 0.05 bring the value to 0 with the focus still on
  // the square.
  for (int i = 0; i < 19; ++i) ui.Navigate({0.0f, -1.0f});
  EXPECT_NEAR(picker.GetHsv().v, 0.0f, 1e-5f);
  EXPECT_EQ(ui.Focused(), &square);
  // The value cannot go lower, so this step is refused and the focus moves down to apply, which
  // the press below confirms.
  ui.Navigate({0.0f, -1.0f});
  ASSERT_NE(ui.Focused(), &square) << "past the bottom edge the focus moves on";
  EXPECT_TRUE(ui.ActivateFocused());
  EXPECT_EQ(presses, 1);
}

TEST(UiSystem, ControlsUnderASwitchedOffGroupTakeNeitherPointerNorFocus) {
  UiFixture f;
  int below = 0;
  int above = 0;
  Entity& setup = f.rt.CreateEntity("setup");
  ControlGroup& group = setup.AddComponent<ControlGroup>();
  Button& covered = f.AddButton("covered", {500.0f, 500.0f}, &below, 10);
  covered.entity().SetParent(&setup);
  // The two buttons do not overlap (400 to 600 against 800 to 1000), so it is the group that keeps
  // the press from the first one, not this button.
  f.AddButton("on top", {900.0f, 500.0f}, &above);
  group.interactable = false;
  UiSystem& ui = f.rt.ui();
  ui.Update();
  // Its priority of 10 would win the focus if the group were on.
  EXPECT_NE(ui.Focused(), &covered);
  ui.PointerDown(0, f.Pixel({500.0f, 500.0f}), 0.0);
  ui.PointerUp(0, f.Pixel({500.0f, 500.0f}));
  // Pressing from code is refused too, not just the pointer.
  EXPECT_FALSE(covered.Press());
  EXPECT_EQ(below, 0);
  group.interactable = true;
  // Switching the group on takes effect at once, with no Update before the next press.
  ui.PointerDown(0, f.Pixel({500.0f, 500.0f}), 0.0);
  ui.PointerUp(0, f.Pixel({500.0f, 500.0f}));
  EXPECT_EQ(below, 1);
}

}  // namespace
}  // namespace engine
