#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/content/Content.h"
#include "game/content/Layers.h"

namespace game::content {

namespace {

const engine::Color kWallColor{0.23f, 0.25f, 0.34f, 1.0f};
const engine::Color kBlockColor{0.30f, 0.33f, 0.45f, 1.0f};

engine::Entity& Solid(engine::Runtime& rt, const char* name, engine::Vec2 center, engine::Vec2 size, engine::Color color) {
  engine::Entity& e = rt.CreateEntity(name);
  e.tag = "Arena";
  e.SetLayer(kArenaLayer);
  e.transform().localPosition = engine::Vec3{center};
  e.AddComponent<engine::BoxCollider>().size = size;
  auto& sprite = e.AddComponent<engine::SpriteRenderer>();
  sprite.size = size;
  sprite.color = color;
  return e;
}

void SpawnPoint(engine::Runtime& rt, engine::Vec2 at) {
  engine::Entity& e = rt.CreateEntity("SpawnPosition");
  e.tag = "SpawnPosition";
  e.transform().localPosition = engine::Vec3{at};
}

}  // namespace

engine::Entity& BuildTestArena(engine::Runtime& runtime) {
  // Inside: 32 by 18 units around the origin, walls 1 unit thick, a 6 by 3
  // block in the middle that the characters run around.
  engine::Entity& root = runtime.CreateEntity("TestArena");
  constexpr float kHalfWidth = 16.0f;
  constexpr float kHalfHeight = 9.0f;
  constexpr float kThickness = 1.0f;
  Solid(runtime, "Floor", {0.0f, -kHalfHeight - kThickness / 2}, {2 * kHalfWidth + 2 * kThickness, kThickness}, kWallColor);
  Solid(runtime, "Ceiling", {0.0f, kHalfHeight + kThickness / 2}, {2 * kHalfWidth + 2 * kThickness, kThickness}, kWallColor);
  Solid(runtime, "LeftWall", {-kHalfWidth - kThickness / 2, 0.0f}, {kThickness, 2 * kHalfHeight}, kWallColor);
  Solid(runtime, "RightWall", {kHalfWidth + kThickness / 2, 0.0f}, {kThickness, 2 * kHalfHeight}, kWallColor);
  Solid(runtime, "Block", {0.0f, 0.0f}, {6.0f, 3.0f}, kBlockColor);
  SpawnPoint(runtime, {-11.0f, 5.0f});
  SpawnPoint(runtime, {11.0f, -5.0f});
  return root;
}

namespace {

// A wider hall for ten seats: a long block in the middle, a ledge on either
// side, and ten spawn points spread over the field.
engine::Entity& BuildHall(engine::Runtime& runtime) {
  engine::Entity& root = runtime.CreateEntity("Hall");
  constexpr float kHalfWidth = 18.0f;
  constexpr float kHalfHeight = 10.0f;
  constexpr float kThickness = 1.0f;
  Solid(runtime, "Floor", {0.0f, -kHalfHeight - kThickness / 2}, {2 * kHalfWidth + 2 * kThickness, kThickness}, kWallColor);
  Solid(runtime, "Ceiling", {0.0f, kHalfHeight + kThickness / 2}, {2 * kHalfWidth + 2 * kThickness, kThickness}, kWallColor);
  Solid(runtime, "LeftWall", {-kHalfWidth - kThickness / 2, 0.0f}, {kThickness, 2 * kHalfHeight}, kWallColor);
  Solid(runtime, "RightWall", {kHalfWidth + kThickness / 2, 0.0f}, {kThickness, 2 * kHalfHeight}, kWallColor);
  Solid(runtime, "Block", {0.0f, 0.0f}, {8.0f, 3.0f}, kBlockColor);
  Solid(runtime, "LeftLedge", {-11.5f, 0.0f}, {4.0f, 1.0f}, kBlockColor);
  Solid(runtime, "RightLedge", {11.5f, 0.0f}, {4.0f, 1.0f}, kBlockColor);
  const engine::Vec2 spawns[] = {{-15.0f, 7.0f}, {15.0f, -7.0f}, {15.0f, 7.0f}, {-15.0f, -7.0f}, {-6.0f, 6.5f},
                                 {6.0f, -6.5f},  {6.0f, 6.5f},   {-6.0f, -6.5f}, {0.0f, 8.0f},  {0.0f, -8.0f}};
  for (engine::Vec2 at : spawns) SpawnPoint(runtime, at);
  return root;
}

}  // namespace

std::vector<std::string> ArenaNames() { return {"hall", "box"}; }

bool BuildArena(engine::Runtime& runtime, const std::string& name) {
  if (name == "box") {
    BuildTestArena(runtime);
    return true;
  }
  if (name == "hall") {
    BuildHall(runtime);
    return true;
  }
  return false;
}

}  // namespace game::content
