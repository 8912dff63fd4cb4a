#include <cmath>
#include <cstdint>
#include <vector>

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
constexpr float kStainSizeUnits = 0.8f;
constexpr int kStainCorners = 14;
// Stains lie on the solids (0) and under pickups, portals and characters.
constexpr int kBubbleOrder = 8;

// A splat: a blob with a wobbly rim and two drips sticking out, different
// for every stain. Its shape comes from a generator of its own, so the
// game's random numbers stay untouched and a seeded match plays the same.
std::vector<engine::Vec2> SplatOutline(uint32_t seed) {
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  constexpr float kTurn = 6.2831853f;
  const float wobble3 = next() * kTurn;
  const float wobble5 = next() * kTurn;
  const int drip1 = static_cast<int>(next() * kStainCorners);
  const int drip2 = (drip1 + 4 + static_cast<int>(next() * 6.0f)) % kStainCorners;
  std::vector<engine::Vec2> out;
  for (int i = 0; i < kStainCorners; ++i) {
    const float angle = kTurn * static_cast<float>(i) / kStainCorners;
    float reach = 0.36f * (1.0f + 0.16f * std::sin(3.0f * angle + wobble3) + 0.08f * std::sin(5.0f * angle + wobble5));
    if (i == drip1 || i == drip2) reach *= 1.4f;
    out.push_back({reach * kStainSizeUnits * std::cos(angle), reach * kStainSizeUnits * std::sin(angle)});
  }
  return out;
}

engine::Entity& BuildStain(engine::Runtime& rt) {
  engine::Entity& root = rt.CreateEntity(kStainTemplate);
  auto& sprite = root.AddComponent<engine::SpriteRenderer>();
  sprite.shape = engine::SpriteShape::Polygon;
  sprite.size = {kStainSizeUnits, kStainSizeUnits};
  // A stain that lands on the arena becomes paint of the part it hit (see
  // ArenaPaint); one that lands elsewhere stays, drawn into the background.
  sprite.isStatic = true;
  // Counts the stains of the program, for their shapes only.
  static uint32_t stainsMade = 0;
  sprite.points = SplatOutline(0x9E3779B9u * ++stainsMade);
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
