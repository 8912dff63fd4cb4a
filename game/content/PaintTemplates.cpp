#include <cmath>

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "game/behaviours/RandomStartRotation.h"
#include "game/content/Content.h"
#include "game/content/Layers.h"
#include "game/match/StainBubble.h"
#include "game/match/StainLayer.h"

namespace game::content {

namespace {

// A bubble of about 0.12 mass units: the launch impulse of 2 sends it off at
// some 17 units per second and the pull of 12 force units brings it back
// within a third of a second, about 1.4 units from where it started. Its
// trigger is a little larger than it looks: contacts come a step late, and
// the stain should land on the surface, not a step inside the wall.
constexpr float kBubbleRadiusUnits = 0.2f;
constexpr float kBubbleSpriteUnits = 0.24f;
constexpr float kBubbleDensity = 0.95f;
constexpr float kStainSizeUnits = 0.75f;
constexpr int kStainCorners = 9;
// Stains lie on the solids (0) and under pickups, portals and characters.
constexpr int kBubbleOrder = 8;

engine::Entity& BuildStain(engine::Runtime& rt) {
  engine::Entity& root = rt.CreateEntity(kStainTemplate);
  auto& sprite = root.AddComponent<engine::SpriteRenderer>();
  // A splat: a round blob with a few corners pushed out.
  sprite.shape = engine::SpriteShape::Polygon;
  sprite.size = {kStainSizeUnits, kStainSizeUnits};
  // Once landed a stain stays: drawn into the level's background, so a long
  // match full of paint costs no more a frame than a clean one (a stain on a
  // moving part is found out by the renderer and drawn with the moving ones).
  sprite.isStatic = true;
  for (int i = 0; i < kStainCorners; ++i) {
    const float angle = 2.0f * 3.14159265f * static_cast<float>(i) / kStainCorners;
    const float reach = (i % 3 == 0 ? 0.5f : 0.36f) * kStainSizeUnits;
    sprite.points.push_back({reach * std::cos(angle), reach * std::sin(angle)});
  }
  // Turned first, so the stain is recorded with its final pose.
  root.AddComponent<RandomStartRotation>();
  root.AddComponent<StainLayer>();
  return root;
}

}  // namespace

void RegisterPaintTemplates(engine::Runtime& runtime) { runtime.RegisterTemplate(kStainTemplate, BuildStain); }

void AddPaintBubbles(engine::Runtime& runtime, engine::Entity& burst, int count) {
  for (int i = 0; i < count; ++i) {
    engine::Entity& bubble = runtime.CreateEntity("StainBubble");
    bubble.SetParent(&burst);
    bubble.SetLayer(kPaintLayer);
    auto& body = bubble.AddComponent<engine::Rigidbody>();
    body.gravityScale = 0.0f;  // the bubble's own pull brings it back
    auto& shape = bubble.AddComponent<engine::CircleCollider>();
    shape.isTrigger = true;
    shape.radius = kBubbleRadiusUnits;
    shape.density = kBubbleDensity;
    auto& sprite = bubble.AddComponent<engine::SpriteRenderer>();
    sprite.shape = engine::SpriteShape::Circle;
    sprite.size = {kBubbleSpriteUnits, kBubbleSpriteUnits};
    sprite.sortingOrder = kBubbleOrder;
    bubble.AddComponent<StainBubble>().stainTemplate = kStainTemplate;
  }
}

}  // namespace game::content
