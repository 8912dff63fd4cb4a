#include "game/match/ArenaPaint.h"

#include <algorithm>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void ArenaPaint::AddStain(engine::Entity& stainEntity, const engine::SpriteRenderer& sprite) {
  const engine::Transform& t = stainEntity.transform();
  PaintStain stain;
  stain.stain = stainEntity;
  stain.surface = t.Parent();
  stain.localPosition = t.localPosition.xy();
  stain.localRotationDegrees = t.localRotationDegrees;
  stain.sizeUnits = {sprite.size.x * t.localScale.x, sprite.size.y * t.localScale.y};
  stain.color = sprite.color;
  stain.drawingOrder = sprite.sortingOrder;
  stains.push_back(stain);
  if (stains.size() <= kMaxStains) return;
  const size_t drop = stains.size() - kMaxStains;
  for (size_t i = 0; i < drop; ++i) {
    if (engine::Entity* old = stains[i].stain.get()) old->runtime().Destroy(*old);
  }
  stains.erase(stains.begin(), stains.begin() + static_cast<std::ptrdiff_t>(drop));
  bakedCount -= std::min(bakedCount, drop);
}

std::span<const PaintStain> ArenaPaint::Unbaked() const {
  return std::span<const PaintStain>(stains).subspan(std::min(bakedCount, stains.size()));
}

void ArenaPaint::MarkBaked(size_t count) {
  count = std::min(count, stains.size());
  for (size_t i = bakedCount; i < count; ++i) {
    if (engine::Entity* e = stains[i].stain.get()) {
      if (auto* sprite = e->GetComponent<engine::SpriteRenderer>()) sprite->SetEnabled(false);
    }
  }
  bakedCount = std::max(bakedCount, count);
}

}  // namespace game
