/*
 * Turns a landed stain into an entry in the stain list and a painted outline on the part it sits
 * on. The stain's pose relative to its parent is recorded first, then each point of its sprite's
 * outline goes through that same pose, so the mark lies in the parent's own space. The stain's
 * entity goes last, once nothing more is read from it.
 */
#include "game/match/ArenaPaint.h"

#include <cmath>
#include <cstddef>

#include "engine/Runtime.h"
#include "engine/render/PaintLayer.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

namespace {

constexpr int kRoundCorners = 16;  // a round stain's outline

// The sprite's outline in its own units, before its entity's pose.
std::vector<engine::Vec2> OutlineOf(const engine::SpriteRenderer& sprite) {
  // A polygon with fewer than three points encloses no area, so it falls through to the rectangle
  // at the end.
  if (sprite.shape == engine::SpriteShape::Polygon && sprite.points.size() >= 3) return sprite.points;
  const engine::Vec2 half = sprite.size * 0.5f;
  std::vector<engine::Vec2> out;
  if (sprite.shape == engine::SpriteShape::Circle) {
    for (int i = 0; i < kRoundCorners; ++i) {
      // Corners are 22.5 degrees apart; i = 4 gives 90 degrees, the point (0, half.y). Unequal
      // halves make an ellipse.
      const float angle = 360.0f * engine::kDegToRad * static_cast<float>(i) / kRoundCorners;
      out.push_back({half.x * std::cos(angle), half.y * std::sin(angle)});
    }
    return out;
  }
  return {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
}

}  // namespace

void ArenaPaint::AddStain(engine::Entity& stainEntity, const engine::SpriteRenderer& sprite) {
  const engine::Transform& t = stainEntity.transform();
  PaintStain stain;
  stain.surface = t.Parent();
  stain.localPosition = t.localPosition.xy();
  stain.localRotationDegrees = t.localRotationDegrees;
  stain.sizeUnits = {sprite.size.x * t.localScale.x, sprite.size.y * t.localScale.y};
  stain.color = sprite.color;
  stain.drawingOrder = sprite.sortingOrder;
  stains.push_back(stain);
  if (stains.size() > kMaxStains) {
    // New stains are appended, so the front is the oldest; at 513 entries exactly one is dropped.
    stains.erase(stains.begin(), stains.begin() + static_cast<std::ptrdiff_t>(stains.size() - kMaxStains));
  }

  engine::Entity* surface = t.Parent();
  // Without a parent there is nothing to paint on: the stain stays listed and its entity is kept.
  if (!surface) return;
  engine::PaintLayer* layer = surface->GetComponent<engine::PaintLayer>();
  if (!layer) {
    layer = &surface->AddComponent<engine::PaintLayer>();
    // Over the part itself, under whatever the part's drawing order puts above it.
    if (const auto* look = surface->GetComponent<engine::SpriteRenderer>()) layer->sortingOrder = look->sortingOrder;
  }
  const float radians = t.localRotationDegrees * engine::kDegToRad;
  const float cs = std::cos(radians);
  const float sn = std::sin(radians);
  engine::PaintMark mark;
  for (engine::Vec2 p : OutlineOf(sprite)) {
    // Scale comes before rotation, so an uneven scale stretches the sprite along its own axes, not
    // the surface's.
    const engine::Vec2 scaled{p.x * t.localScale.x, p.y * t.localScale.y};
    mark.outline.push_back(stain.localPosition + engine::Vec2{cs * scaled.x - sn * scaled.y, sn * scaled.x + cs * scaled.y});
  }
  mark.color = sprite.color;
  mark.order = sprite.sortingOrder;
  layer->Add(std::move(mark));
  runtime().Destroy(stainEntity);
}

}  // namespace game
