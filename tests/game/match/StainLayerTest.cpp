/*
 * Checks the drawing order that new paint stains take and what becomes of a stain parented to a
 * part of the arena. A helper puts the stain template into a runtime, steps one frame and reads
 * the order the stain got in that frame. The counter behind the orders is static and outlives a
 * runtime, so the tests compare with its present value or with earlier stains, not with fixed
 * numbers.
 */
#include "game/match/StainLayer.h"

#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/render/PaintLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/content/Content.h"
#include "game/match/ArenaPaint.h"

namespace game {
namespace {

int OrderOfNewStain(engine::Runtime& runtime, engine::Entity* surface = nullptr) {
  engine::Entity* stain = runtime.Instantiate(content::kStainTemplate, {1.0f, 2.0f, 0.0f});
  if (surface) stain->SetParent(surface, true);
  runtime.Step(0.02f);
  return stain->GetComponent<engine::SpriteRenderer>()->sortingOrder;
}

TEST(StainLayer, EveryNewStainLiesOverAllEarlierOnesAlsoInALaterMatch) {
  std::vector<int> orders;
  for (int match = 0; match < 2; ++match) {
    // Destroyed at the end of each pass, so the second match begins with fresh entities while the
    // static counter runs on.
    engine::Runtime runtime;  // a new level each time
    content::RegisterPaintTemplates(runtime);
    for (int i = 0; i < 3; ++i) orders.push_back(OrderOfNewStain(runtime));
  }
  for (size_t i = 1; i < orders.size(); ++i) EXPECT_GT(orders[i], orders[i - 1]) << i;
  EXPECT_EQ(StainLayer::layerIndex, orders.back() + 1) << "the next one is already counted";
}

TEST(StainLayer, AStainOnAnArenaPartBecomesThePartsPaintAndItsEntityIsFreed) {
  engine::Runtime runtime;
  content::RegisterPaintTemplates(runtime);
  engine::Entity& arena = runtime.CreateEntity("arena");
  auto& paint = arena.AddComponent<ArenaPaint>();
  engine::Entity& block = runtime.CreateEntity("block");
  block.SetParent(&arena);
  block.transform().localPosition = {1.0f, 0.0f, 0.0f};
  block.transform().localRotationDegrees = 90.0f;
  engine::Entity* stain = runtime.Instantiate(content::kStainTemplate, {1.0f, 2.0f, 0.0f});
  stain->SetParent(&block, true);
  // The reference turns false once the entity is gone; the raw pointer would dangle after the
  // step.
  const engine::Ref<engine::Entity> landed = stain;
  runtime.Step(0.02f);
  EXPECT_FALSE(landed) << "it lives on as paint only";
  OrderOfNewStain(runtime);  // lands nowhere: not listed
  ASSERT_EQ(paint.stains.size(), 1u);
  const PaintStain& listed = paint.stains.front();
  EXPECT_EQ(listed.surface.get(), &block);
  // Two stains have taken a number by now, this one and the loose one after it: with the counter
  // at n, this one holds n - 2.
  EXPECT_EQ(listed.drawingOrder, StainLayer::layerIndex - 2) << "it took its drawing order before it went";
  // In the block's turned space: world (1, 2) is 2 along its own x.
  EXPECT_NEAR(listed.localPosition.x, 2.0f, 1e-4f);
  EXPECT_NEAR(listed.localPosition.y, 0.0f, 1e-4f);
  // The stain is (0, 2) away from the block; undoing the 90 degree turn makes that (2, 0), and the
  // way back must give y = 2 again.
  EXPECT_NEAR(block.transform().TransformPoint(listed.localPosition).y, 2.0f, 1e-4f);
  EXPECT_GT(listed.sizeUnits.x, 0.0f);
  const engine::PaintLayer* layer = block.GetComponent<engine::PaintLayer>();
  ASSERT_NE(layer, nullptr);
  ASSERT_EQ(layer->Count(), 1u);
  EXPECT_EQ(layer->Marks()[0].order, listed.drawingOrder);
}

}  // namespace
}  // namespace game
