/*
 * Gives 60 sprites the same palette and one sprite no palette at all, runs the frame in which
 * colours are picked, and looks at what the sprites ended up with.
 */
#include "game/behaviours/SpriteRandomColor.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/render/SpriteRenderer.h"
#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(SpriteRandomColor, PaintsOneOfItsColoursOrLeavesTheSpriteAlone) {
  BehaviourScene s;
  const std::vector<engine::Color> palette = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  std::vector<engine::SpriteRenderer*> sprites;
  for (int i = 0; i < 60; ++i) {
    engine::Entity& e = s.Make("lamp");
    sprites.push_back(&e.AddComponent<engine::SpriteRenderer>());
    e.AddComponent<SpriteRandomColor>().availableColors = palette;
  }
  engine::Entity& plain = s.Make("plain");
  auto& plainSprite = plain.AddComponent<engine::SpriteRenderer>();
  // A grey of its own, so that a repaint would show.
  plainSprite.color = {0.5f, 0.5f, 0.5f, 1.0f};
  plain.AddComponent<SpriteRandomColor>();
  s.Frames(1);
  std::set<float> reds, greens;
  for (engine::SpriteRenderer* sprite : sprites) {
    // Exact comparison works because a colour is taken from the list unchanged, with no blending
    // or rounding.
    EXPECT_NE(std::find(palette.begin(), palette.end(), sprite->color), palette.end());
    reds.insert(sprite->color.r);
    greens.insert(sprite->color.g);
  }
  EXPECT_EQ(reds.size() + greens.size(), 4u) << "every colour came up";
  EXPECT_EQ(plainSprite.color, (engine::Color{0.5f, 0.5f, 0.5f, 1.0f})) << "an empty list changes nothing";
}

}  // namespace
}  // namespace game
