/*
 * Checks that a button removes its target entity, and that presses without a target or after its
 * removal do nothing.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "game/behaviours/DestroyObjectButton.h"

namespace game {
namespace {

TEST(DestroyObjectButton, RemovesItsTargetOnceAndIgnoresFurtherPresses) {
  engine::Runtime runtime;
  engine::Entity& hint = runtime.CreateEntity("hint");
  engine::Ref<engine::Entity> target = hint;
  auto& button = runtime.CreateEntity("close").AddComponent<DestroyObjectButton>();
  button.DestroyObject();  // no target yet
  button.objectToDestroy = hint;
  button.DestroyObject();
  // The Ref is already false before a frame is stepped, so destruction shows at once.
  EXPECT_FALSE(target);
  button.DestroyObject();
  runtime.Step(0.02f);
  EXPECT_EQ(runtime.EntityCount(), 1u) << "only the button is left";
}

}  // namespace
}  // namespace game
