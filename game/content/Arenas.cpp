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

// A closed box around the origin: `half` is half the inside's width and
// height; the walls are 1 unit thick.
void Walls(engine::Runtime& rt, engine::Vec2 half) {
  constexpr float kThickness = 1.0f;
  const float outsideWidth = 2 * half.x + 2 * kThickness;
  Solid(rt, "Floor", {0.0f, -half.y - kThickness / 2}, {outsideWidth, kThickness}, kWallColor);
  Solid(rt, "Ceiling", {0.0f, half.y + kThickness / 2}, {outsideWidth, kThickness}, kWallColor);
  Solid(rt, "LeftWall", {-half.x - kThickness / 2, 0.0f}, {kThickness, 2 * half.y}, kWallColor);
  Solid(rt, "RightWall", {half.x + kThickness / 2, 0.0f}, {kThickness, 2 * half.y}, kWallColor);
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
  Walls(runtime, {16.0f, 9.0f});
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
  Walls(runtime, {18.0f, 10.0f});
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
