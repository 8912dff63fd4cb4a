/*
 * Checks a component that drives the outline fields of the sprite on its own entity: on while
 * enabled, off while disabled, with the colour passed on each frame. The sprite's own colour and
 * sorting order must stay as they were set.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/render/SpriteRenderer.h"
#include "game/behaviours/SpriteOutline.h"

namespace game {
namespace {

TEST(SpriteOutline, OutlinesItsSpriteWhileEnabledAndLeavesItsOtherSettings) {
  engine::Runtime runtime;
  const engine::Color tint{0.2f, 0.4f, 0.6f, 1.0f};
  const engine::Color gold{1.0f, 0.8f, 0.1f, 1.0f};
  engine::SpriteRenderer* spritePtr = nullptr;
  SpriteOutline* outlinePtr = nullptr;
  {
    engine::Runtime::CreationBatch batch(runtime);  // as a scene sets the fields
    engine::Entity& e = runtime.CreateEntity("item");
    spritePtr = &e.AddComponent<engine::SpriteRenderer>();
    spritePtr->color = tint;
    spritePtr->sortingOrder = 7;
    outlinePtr = &e.AddComponent<SpriteOutline>();
    outlinePtr->color = gold;
  }
  engine::SpriteRenderer& sprite = *spritePtr;
  SpriteOutline& outline = *outlinePtr;
  // No frame has run yet: the component has found the sprite by itself and the outline is already
  // on, in gold.
  EXPECT_EQ(outline.spriteRenderer.get(), &sprite);
  EXPECT_TRUE(sprite.outline);
  EXPECT_EQ(sprite.outlineColor, gold);

  const engine::Color red{1.0f, 0.0f, 0.0f, 1.0f};
  outline.color = red;
  // The step carries the changed colour to the sprite; switching off and on below takes effect
  // without one.
  runtime.Step(0.02f);
  EXPECT_EQ(sprite.outlineColor, red) << "the colour follows every frame";

  outline.SetEnabled(false);
  EXPECT_FALSE(sprite.outline);
  EXPECT_EQ(sprite.color, tint);
  EXPECT_EQ(sprite.sortingOrder, 7);
  outline.SetEnabled(true);
  EXPECT_TRUE(sprite.outline);
}

}  // namespace
}  // namespace game
