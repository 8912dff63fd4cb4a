#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
class SpriteRenderer;
}  // namespace engine

namespace game {

// One paint stain that landed on the arena. Positions are in the space of
// the surface the stain sticks to, so a stain on a moving part moves with it.
struct PaintStain {
  engine::Ref<engine::Entity> surface;   // the solid part it landed on; may be gone
  engine::Vec2 localPosition;            // in the surface's space (Transform::TransformPoint gives the world point)
  float localRotationDegrees = 0.0f;     // relative to the surface
  engine::Vec2 sizeUnits;                // sprite size times the stain's scale, in the surface's units
  engine::Color color = engine::Color::White();
  int drawingOrder = 0;                  // higher lies above
};

// On an arena's root: turns each stain that lands on a part of the arena
// into paint of that part (its engine::PaintLayer, made when the first stain
// lands), which the renderer bakes once into a picture, and frees the stain's
// entity, so a match full of paint costs no more a frame than a clean one.
// The newest stains stay listed, in the order they landed (also their
// drawing order).
class ArenaPaint : public engine::Component {
 public:
  // The list keeps at most this many stains, or a long stay in one arena (an
  // online room) would gather them without end; the oldest leave the list
  // first. Their paint stays on the parts.
  static constexpr size_t kMaxStains = 512;

  std::vector<PaintStain> stains;

  // A stain whose entity sits (directly) on a part of this arena, with its
  // sprite on its own entity: recorded, painted onto the part, and its
  // entity destroyed.
  void AddStain(engine::Entity& stainEntity, const engine::SpriteRenderer& sprite);
};

}  // namespace game
