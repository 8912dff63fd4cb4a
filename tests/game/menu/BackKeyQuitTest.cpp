/*
 * Checks what the back key does in the menu: it closes the screen on top, asks before quitting
 * when none is open, and quits at once where no back button is shown. Key and pad events go
 * through the input queue and take effect in the next frame, while on-screen buttons are pressed
 * directly.
 */
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "game/menu/BackKeyQuit.h"
#include "game/menu/ColorManager.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

// Escape, or a pad's back button, delivered at the next frame.
void Back(MenuFixture& menu, bool pad = false) {
  engine::InputEvent e;
  if (pad) {
    e.kind = engine::InputEvent::Kind::PadButtonDown;
    e.button = engine::PadButton::Back;
  } else {
    e.kind = engine::InputEvent::Kind::KeyDown;
    e.key = engine::Key::Escape;
  }
  menu.runtime.input().Push(e);
  menu.runtime.Step(MenuFixture::kFrameSeconds);
}

TEST(BackKeyQuit, LeavesTheScreenOnTopAndAsksBeforeQuitting) {
  MenuFixture menu;
  menu.OpenMenu();
  content::MenuScreens& screens = menu.screens();

  Back(menu);
  EXPECT_EQ(screens.Shown(), screens.question.get()) << "from the setup, the question";
  EXPECT_FALSE(menu.runtime.QuitRequested());
  // A press reports false when the button can't be reached, here because the question covers it.
  EXPECT_FALSE(menu.Press("ColoursButton")) << "the setup beneath is out of reach";
  Back(menu, true);
  // No screen shown means the setup is in front again.
  EXPECT_EQ(screens.Shown(), nullptr) << "back again answers no";

  // From the colour screen the back key cancels its edits.
  ASSERT_TRUE(menu.Press("ColoursButton"));
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  const engine::Color before = ColorManager::instance->GetPlayerColor(0);
  // Changes the edited colour without confirming it, so that there is something for the back key
  // to undo.
  ColorManager::instance->ChangeCustomizeColor(0, {0.1f, 0.2f, 0.3f, 1.0f});
  Back(menu);
  EXPECT_EQ(screens.Shown(), nullptr);
  EXPECT_EQ(ColorManager::instance->GetCustomizeColor(0), before);

  ASSERT_TRUE(menu.Press("ArenasButton"));
  Back(menu);
  EXPECT_EQ(screens.Shown(), nullptr);

  // The question was answered with no before; this time it is confirmed.
  Back(menu);
  ASSERT_TRUE(menu.Press("ConfirmQuitButton"));
  EXPECT_TRUE(menu.runtime.QuitRequested());
}

TEST(BackKeyQuit, WithNoBackButtonShownItQuitsAtOnce) {
  engine::Runtime runtime;
  BackKeyQuit* back = nullptr;
  {
    engine::Runtime::CreationBatch batch(runtime);
    back = &runtime.CreateEntity("back").AddComponent<BackKeyQuit>();
    engine::Entity& hidden = runtime.CreateEntity("hidden screen's back");
    back->backButtons.emplace_back(&hidden.AddComponent<engine::Button>());
    // The button is listed but its entity is inactive, so it must not count as a way back.
    hidden.SetActive(false);
  }
  // Called directly, so no key event or frame is needed.
  back->HandleBack();
  EXPECT_TRUE(runtime.QuitRequested());
}

}  // namespace
}  // namespace game
