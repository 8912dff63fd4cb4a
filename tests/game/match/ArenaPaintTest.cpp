/*
 * Checks how a landed stain turns from an entity of its own into a mark on the surface it hit.
 * AddStain records it in the arena's list, copies its outline into a paint layer on the parent
 * entity and destroys the stain's entity. A stain without a parent is listed but left alone. The
 * list has a fixed limit, and the oldest entries go first.
 */
#include "game/match/ArenaPaint.h"

#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/render/PaintLayer.h"
#include "engine/render/SpriteRenderer.h"

namespace game {
namespace {

using engine::Vec2;

// The block is moved and turned so that its space differs from the world's: its point (2, 0) lies
// at (1, 2) in the world. A mix-up of the two spaces would therefore show in the expected numbers.
struct PaintScene {
  PaintScene() {
    paint = &arena.AddComponent<ArenaPaint>();
    block.SetParent(&arena);
    block.transform().localPosition = {1.0f, 0.0f, 0.0f};
    block.transform().localRotationDegrees = 90.0f;
    block.AddComponent<engine::SpriteRenderer>().sortingOrder = 3;
  }
  // A stain already placed on the block, in the block's space.
  engine::SpriteRenderer& Stain(Vec2 at, float degrees, float scale, int order) {
    engine::Entity& e = runtime.CreateEntity("stain");
    e.SetParent(&block);
    e.transform().localPosition = engine::Vec3{at};
    e.transform().localRotationDegrees = degrees;
    e.transform().localScale = {scale, scale, 1.0f};
    auto& sprite = e.AddComponent<engine::SpriteRenderer>();
    sprite.shape = engine::SpriteShape::Polygon;
    // A triangle with unequal corners, so that a wrong turn or a mirrored outline cannot pass
    // unnoticed.
    sprite.points = {{0.0f, 0.0f}, {0.5f, 0.0f}, {0.0f, 0.5f}};
    sprite.sortingOrder = order;
    // The colour depends on the order, which gives stains of different order different colours.
    sprite.color = {0.1f * static_cast<float>(order), 0.5f, 0.5f, 1.0f};
    return sprite;
  }

  // Members are initialised in the order they are declared, so the runtime has to come before the
  // two entities it creates.
  engine::Runtime runtime;
  engine::Entity& arena = runtime.CreateEntity("arena");
  engine::Entity& block = runtime.CreateEntity("block");
  ArenaPaint* paint = nullptr;
};

// Turning by degrees leaves small rounding errors, hence the tolerance where plain positions are
// compared exactly.
void ExpectNear(Vec2 a, Vec2 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
}

TEST(ArenaPaint, ALandedStainBecomesPaintOfItsSurfaceInTheSurfacesSpaceAndItsEntityGoes) {
  PaintScene s;
  engine::SpriteRenderer& first = s.Stain({2.0f, 0.0f}, 90.0f, 2.0f, 1);
  // Copied now because `first` is destroyed together with its entity in AddStain. The Ref below
  // can still be asked afterwards, and turns false.
  const engine::Color color = first.color;
  engine::Ref<engine::Entity> entity = first.entity();
  s.paint->AddStain(first.entity(), first);
  EXPECT_FALSE(entity) << "the stain's entity is freed: it is paint now";

  ASSERT_EQ(s.paint->stains.size(), 1u);
  const PaintStain& listed = s.paint->stains[0];
  EXPECT_EQ(listed.surface.get(), &s.block);
  EXPECT_EQ(listed.localPosition, (Vec2{2.0f, 0.0f}));
  EXPECT_EQ(listed.drawingOrder, 1);
  // The scale of 2 gives 2 by 2 here, although the scaled triangle itself reaches just 1 unit each
  // way.
  EXPECT_EQ(listed.sizeUnits, (Vec2{2.0f, 2.0f}));

  const engine::PaintLayer* layer = s.block.GetComponent<engine::PaintLayer>();
  ASSERT_NE(layer, nullptr) << "the block got a paint layer with its first stain";
  EXPECT_EQ(layer->sortingOrder, 3) << "drawn with the block";
  ASSERT_EQ(layer->Count(), 1u);
  const engine::PaintMark& mark = layer->Marks()[0];
  EXPECT_EQ(mark.color, color);
  EXPECT_EQ(mark.order, 1);
  // The outline scaled by 2, turned a quarter and moved to (2, 0), all in
  // the block's own space.
  ASSERT_EQ(mark.outline.size(), 3u);
  // The corner (0.5, 0) becomes (1, 0) by scale, (0, 1) by the quarter turn and (2, 1) by the
  // move. The corner (0, 0.5) goes through (0, 1) and (-1, 0) to (1, 0).
  ExpectNear(mark.outline[0], {2.0f, 0.0f});
  ExpectNear(mark.outline[1], {2.0f, 1.0f});
  ExpectNear(mark.outline[2], {1.0f, 0.0f});

  // The next stain piles onto the same layer; a round one gets a round outline.
  engine::SpriteRenderer& round = s.Stain({0.0f, 0.0f}, 0.0f, 1.0f, 2);
  // The polygon's points are still set, but the shape decides. A circle of size 1 gives 16 points
  // at radius 0.5, the first of them on the x axis.
  round.shape = engine::SpriteShape::Circle;
  round.size = {1.0f, 1.0f};
  s.paint->AddStain(round.entity(), round);
  ASSERT_EQ(layer->Count(), 2u);
  EXPECT_EQ(layer->Marks()[1].order, 2);
  EXPECT_EQ(layer->Marks()[1].outline.size(), 16u);
  ExpectNear(layer->Marks()[1].outline[0], {0.5f, 0.0f});
  // The second stain reused the layer, so the pointer taken after the first one is still good.
  EXPECT_EQ(s.block.GetComponents<engine::PaintLayer>().size(), 1u);
}

TEST(ArenaPaint, AStainWithNoSurfaceIsListedButStaysAnEntity) {
  PaintScene s;
  engine::SpriteRenderer& stain = s.Stain({0.0f, 0.0f}, 0.0f, 1.0f, 1);
  // Without a parent there is nothing to paint on, so the entity must remain as the stain's only
  // picture.
  stain.entity().SetParent(nullptr);
  s.paint->AddStain(stain.entity(), stain);
  EXPECT_EQ(s.paint->stains.size(), 1u);
  EXPECT_TRUE(stain.entity().IsAlive());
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
  // Orders run from 0 to the limit plus 39. Dropping the 40 oldest removes orders 0 to 39, so the
  // front of the list must be 40 and the back the last one landed.
  const int total = static_cast<int>(ArenaPaint::kMaxStains) + 40;
  for (int i = 0; i < total; ++i) land(i);
  runtime.Step(0.02f);
  EXPECT_EQ(paint.stains.size(), ArenaPaint::kMaxStains);
  EXPECT_EQ(paint.stains.front().drawingOrder, 40);
  EXPECT_EQ(paint.stains.back().drawingOrder, total - 1);
  // Covers the dropped stains as well as the kept ones: neither may leave an entity behind.
  for (const engine::Ref<engine::Entity>& stain : landed) EXPECT_FALSE(stain) << "every stain's entity is freed";
}

}  // namespace
}  // namespace game
