#include "game/match/ArenaPaint.h"

#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/render/SpriteRenderer.h"

namespace game {
namespace {

TEST(ArenaPaint, HandsOutEachStainOnceForBakingAndThenHidesItsSprite) {
  engine::Runtime runtime;
  engine::Entity& arena = runtime.CreateEntity("arena");
  auto& paint = arena.AddComponent<ArenaPaint>();
  std::vector<engine::SpriteRenderer*> sprites;
  auto land = [&](int order) {
    engine::Entity& stain = runtime.CreateEntity("stain");
    stain.SetParent(&arena);
    auto& sprite = stain.AddComponent<engine::SpriteRenderer>();
    sprite.sortingOrder = order;
    sprite.color = {0.1f * static_cast<float>(order), 0.5f, 0.5f, 1.0f};
    sprites.push_back(&sprite);
    paint.AddStain(stain, sprite);
  };
  land(1);
  land(2);
  ASSERT_EQ(paint.Unbaked().size(), 2u);
  EXPECT_EQ(paint.Unbaked()[0].drawingOrder, 1);
  EXPECT_EQ(paint.Unbaked()[1].color, sprites[1]->color);

  paint.MarkBaked(2);
  EXPECT_TRUE(paint.Unbaked().empty());
  EXPECT_FALSE(sprites[0]->IsEnabled()) << "drawn by the paint texture from now on";
  EXPECT_FALSE(sprites[1]->IsEnabled());

  land(3);
  ASSERT_EQ(paint.Unbaked().size(), 1u);
  EXPECT_EQ(paint.Unbaked()[0].drawingOrder, 3) << "only what came since";
  EXPECT_TRUE(sprites[2]->IsEnabled());
  paint.MarkBaked(1);
  EXPECT_EQ(paint.bakedCount, 2u) << "the cursor never moves back";
  paint.MarkBaked(99);
  EXPECT_EQ(paint.bakedCount, 3u) << "nor past the end";

  runtime.Destroy(*sprites[0]->entity().transform().Parent()->transform().Children()[0]);
  paint.MarkBaked(3);  // a removed stain is simply skipped
  EXPECT_EQ(paint.stains.size(), 3u);
}

TEST(ArenaPaint, KeepsTheNewestStainsOnlySoALongStayStaysSmall) {
  engine::Runtime runtime;
  engine::Entity& arena = runtime.CreateEntity("arena");
  auto& paint = arena.AddComponent<ArenaPaint>();
  std::vector<engine::Ref<engine::Entity>> landed;
  auto land = [&](int order) {
    engine::Entity& stain = runtime.CreateEntity("stain");
    stain.SetParent(&arena);
    auto& sprite = stain.AddComponent<engine::SpriteRenderer>();
    sprite.sortingOrder = order;
    landed.emplace_back(&stain);
    paint.AddStain(stain, sprite);
  };
  const int total = static_cast<int>(ArenaPaint::kMaxStains) + 40;
  for (int i = 0; i < 100; ++i) land(i);
  paint.MarkBaked(100);
  for (int i = 100; i < total; ++i) land(i);
  EXPECT_EQ(paint.stains.size(), ArenaPaint::kMaxStains);
  EXPECT_EQ(paint.stains.front().drawingOrder, 40);
  EXPECT_EQ(paint.stains.back().drawingOrder, total - 1);
  EXPECT_FALSE(landed[39]) << "the oldest are removed";
  EXPECT_TRUE(landed[40]);
  EXPECT_EQ(paint.bakedCount, 60u) << "the cursor follows the stains that stay";
  EXPECT_EQ(paint.Unbaked().front().drawingOrder, 100);
}

}  // namespace
}  // namespace game
