/*
 * Feeds key presses through the input queue and checks that each one flips the target's active
 * state while the component is enabled.
 */
#include "game/behaviours/ToggleOnKey.h"

#include <gtest/gtest.h>

#include "engine/Runtime.h"

namespace game {
namespace {

TEST(ToggleOnKey, ItsKeyShowsAndHidesTheTargetUntilTheComponentIsDisabled) {
  engine::Runtime rt;
  engine::Entity& counter = rt.CreateEntity("counter");
  counter.SetActive(false);
  // Sits on an entity of its own, so hiding the target does not stop it from listening.
  ToggleOnKey& toggle = rt.CreateEntity("keys").AddComponent<ToggleOnKey>();
  toggle.target = counter;
  // One press is one event and one frame. The component is given no key, so F3 is its default.
  auto press = [&] {
    engine::InputEvent e;
    e.kind = engine::InputEvent::Kind::KeyDown;
    e.key = engine::Key::F3;
    rt.input().Push(e);
    rt.Step(0.02f);
  };
  press();
  EXPECT_TRUE(counter.ActiveSelf());
  press();
  EXPECT_FALSE(counter.ActiveSelf());
  toggle.SetEnabled(false);
  press();
  EXPECT_FALSE(counter.ActiveSelf());
}

}  // namespace
}  // namespace game
