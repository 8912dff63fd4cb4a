#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
class SpriteRenderer;
}  // namespace engine

namespace game {

// One paint stain as a renderer bakes it into its paint texture. Positions
// are in the space of the surface the stain sticks to, so a stain on a
// moving part is baked into that part's paint and moves with it.
struct PaintStain {
  engine::Ref<engine::Entity> stain;     // the stain entity; may be gone
  engine::Ref<engine::Entity> surface;   // the solid part it landed on; may be gone
  engine::Vec2 localPosition;            // in the surface's space (Transform::TransformPoint gives the world point)
  float localRotationDegrees = 0.0f;     // relative to the surface
  engine::Vec2 sizeUnits;                // sprite size times the stain's scale, in the surface's units
  engine::Color color = engine::Color::White();
  int drawingOrder = 0;                  // higher lies above
};

// On an arena's root: every stain that landed on the arena, in the order
// they landed (which is also their drawing order), and a cursor of how many
// a renderer has already baked. A renderer bakes Unbaked() into the paint of
// each stain's surface, then calls MarkBaked, so each stain is drawn into
// the texture once and never again as a sprite.
class ArenaPaint : public engine::Component {
 public:
  // An arena keeps at most this many stains, or a long stay in one arena (an
  // online room) would gather them without end; the oldest go first, entity
  // and all. A baked one lives on in the paint texture; an unbaked one (where
  // no renderer bakes, as headless) is simply gone.
  static constexpr size_t kMaxStains = 512;

  std::vector<PaintStain> stains;
  size_t bakedCount = 0;

  // Records a stain whose entity sits (directly) on a part of this arena.
  void AddStain(engine::Entity& stainEntity, const engine::SpriteRenderer& sprite);
  // Stains not baked yet, oldest first; valid until the next AddStain.
  std::span<const PaintStain> Unbaked() const;
  // The first `count` stains are in the paint now: the cursor moves there and
  // their sprites are switched off. A smaller count than before is ignored.
  void MarkBaked(size_t count);
};

}  // namespace game
