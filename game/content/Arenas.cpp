/*
 * Turns a checked ArenaData into entities of a Runtime, all under one root that carries the
 * arena's info and paint. BuildArena works in two stages: it first creates an entity for each
 * room, part, spawn point, pickup and portal, noting names and references on the way, then
 * resolves parents, portal partners and extra components by name. That split lets an entry refer
 * to another one that comes later in the file. RegisterArenaTemplates has to run before BuildArena
 * if pickups are to get their burst effects, because the builder checks for those templates while
 * it creates each pickup.
 */
#include <string>
#include <unordered_map>

#include "engine/Polygon.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "game/behaviours/WaitAndDestroy.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/Audio.h"
#include "game/content/Content.h"
#include "game/content/Layers.h"
#include "game/match/ArenaInfo.h"
#include "game/match/ArenaPaint.h"
#include "game/match/Portal.h"
#include "game/match/SpeedBonus.h"

namespace game::content {

namespace {

// Box2D takes convex polygons of up to 8 corners; larger or concave solids
// are split into such pieces.
constexpr size_t kMaxPolygonColliderPoints = 8;
// In front of the solids, behind the characters (10).
constexpr int kPortalOrder = 4;
// One above the portals, so a pickup that overlaps a portal is drawn over it.
constexpr int kPickupOrder = 5;

// Holds no size: BuildArena takes that from the pickup's own radius.
struct PickupLook {
  engine::SpriteShape shape;
  engine::Color color;
};

// Pickups look the same in every arena, so players learn them once.
PickupLook LookOf(SpeedBonus::BonusType kind) {
  // Speed leaves the switch and uses the return below, so a value outside the enum still gets a
  // look. The Polygon shape returned there is what makes BuildArena supply the diamond's corners.
  switch (kind) {
    case SpeedBonus::BonusType::Shield:
      return {engine::SpriteShape::Circle, {0.55f, 0.92f, 1.0f, 1.0f}};
    case SpeedBonus::BonusType::Life:
      return {engine::SpriteShape::Circle, {1.0f, 0.42f, 0.6f, 1.0f}};
    case SpeedBonus::BonusType::Speed:
      break;
  }
  return {engine::SpriteShape::Polygon, {1.0f, 0.86f, 0.3f, 1.0f}};
}

const char* PickupSound(SpeedBonus::BonusType kind) {
  switch (kind) {
    case SpeedBonus::BonusType::Shield:
      return kShieldPickupSound;
    case SpeedBonus::BonusType::Life:
      return kLifePickupSound;
    case SpeedBonus::BonusType::Speed:
      break;
  }
  return kSpeedPickupSound;
}

// Creates an entity directly under the root; a parent named in the file replaces the root only at
// the end of BuildArena. The fallback is just the entity's own name: lookups use the name from the
// file, so no reference can reach a part through "Solid" or "Decor".
engine::Entity& Part(engine::Runtime& rt, engine::Entity& root, const std::string& name, const char* fallbackName,
                     engine::Vec2 at, float rotationDegrees) {
  engine::Entity& e = rt.CreateEntity(name.empty() ? fallbackName : name);
  e.SetParent(&root);
  e.transform().localPosition = engine::Vec3{at};
  e.transform().localRotationDegrees = rotationDegrees;
  return e;
}

void AddSprite(engine::Entity& e, const ArenaShape& shape, engine::Color color, int order) {
  auto& sprite = e.AddComponent<engine::SpriteRenderer>();
  sprite.color = color;
  sprite.sortingOrder = order;
  switch (shape.kind) {
    case ArenaShapeKind::Box:
      sprite.shape = engine::SpriteShape::Rectangle;
      sprite.size = shape.boxSize;
      break;
    case ArenaShapeKind::Circle:
      sprite.shape = engine::SpriteShape::Circle;
      // The size is the full width and height, so a radius of 1.5 gives 3 by 3.
      sprite.size = {2.0f * shape.radius, 2.0f * shape.radius};
      break;
    case ArenaShapeKind::Polygon:
      // May be concave: engine::TriangulatePolygon splits it for drawing.
      sprite.shape = engine::SpriteShape::Polygon;
      sprite.points = shape.points;
      break;
    case ArenaShapeKind::None:
      break;
  }
}

// May add several colliders to the one entity, since a polygon can be split into pieces. A shape
// of kind None adds nothing.
void AddCollider(engine::Entity& e, const ArenaShape& shape) {
  switch (shape.kind) {
    case ArenaShapeKind::Box:
      e.AddComponent<engine::BoxCollider>().size = shape.boxSize;
      break;
    case ArenaShapeKind::Circle:
      e.AddComponent<engine::CircleCollider>().radius = shape.radius;
      break;
    case ArenaShapeKind::Polygon:
      // Both conditions matter: a convex hexagon is used whole, while a convex polygon of 12
      // corners or an L shape of 6 goes on to be split.
      if (shape.points.size() <= kMaxPolygonColliderPoints && engine::IsConvex(shape.points)) {
        e.AddComponent<engine::PolygonCollider>().points = shape.points;
        break;
      }
      // Convex pieces that meet only along inner diagonals: the outline a
      // character runs along stays one edge per side, and unlike a one-sided
      // chain a piece pushes out whatever a moving part sweeps into it.
      for (const std::vector<int>& piece : engine::ConvexPieces(shape.points, kMaxPolygonColliderPoints)) {
        auto& collider = e.AddComponent<engine::PolygonCollider>();
        // A piece lists indices into the shape's corners, not positions, so neighbouring pieces
        // share exactly the same coordinates and leave no gap between them.
        for (int index : piece) collider.points.push_back(shape.points[static_cast<size_t>(index)]);
      }
      break;
    case ArenaShapeKind::None:
      break;
  }
}

// With a rate of zero and no loop, the burst is the only source of particles. The wait of 0.6 is
// longer than the particle lifetime of 0.5, so the last particles have faded before the entity is
// removed; keep it longer if the lifetime changes.
engine::Entity& BuildBurstTemplate(engine::Runtime& rt, const char* name, int count, engine::Color color) {
  engine::Entity& root = rt.CreateEntity(name);
  auto& particles = root.AddComponent<engine::ParticleSystem>();
  particles.burstCount = count;
  particles.ratePerSecond = 0.0f;
  particles.loop = false;
  particles.startColor = color;
  particles.speedUnitsPerSecond = 2.5f;
  particles.lifetimeSeconds = 0.5f;
  root.AddComponent<WaitAndDestroy>().timeToWait = 0.6f;
  return root;
}

}  // namespace

void RegisterArenaTemplates(engine::Runtime& runtime) {
  runtime.RegisterTemplate(kBonusCollectTemplate, [](engine::Runtime& rt) -> engine::Entity& {
    return BuildBurstTemplate(rt, kBonusCollectTemplate, 14, {1.0f, 1.0f, 0.85f, 1.0f});
  });
  runtime.RegisterTemplate(kBonusReadyTemplate, [](engine::Runtime& rt) -> engine::Entity& {
    return BuildBurstTemplate(rt, kBonusReadyTemplate, 6, {1.0f, 1.0f, 1.0f, 0.7f});
  });
}

// The lists below keep pointers into `arena` instead of copies, so it must stay unchanged during
// the call. They are local, so nothing here holds on to it afterwards.
engine::Entity& BuildArena(engine::Runtime& runtime, const ArenaData& arena) {
  // Stays open until the function returns, so it also spans the linking of parents, portals and
  // components at the end.
  engine::Runtime::CreationBatch batch(runtime);
  engine::Entity& root = runtime.CreateEntity("Arena " + arena.name);
  auto& info = root.AddComponent<ArenaInfo>();
  info.arenaName = arena.name;
  info.displayName = arena.displayName;
  info.mapId = arena.mapId;
  info.backgroundColor = arena.background;
  info.wallColor = arena.wall;
  info.boundsMin = arena.boundsMin;
  info.boundsMax = arena.boundsMax;
  info.rooms = arena.rooms;
  root.AddComponent<ArenaPaint>();

  // One namespace for solids, decorations, markers, pickups and portals. If a name occurs twice,
  // the entity created last takes the entry.
  std::unordered_map<std::string, engine::Entity*> byName;
  std::vector<std::pair<engine::Entity*, const std::vector<ArenaComponent>*>> withComponents;
  std::vector<std::pair<engine::Entity*, const std::string*>> withParents;
  // Records only what is present: an unnamed part can still have a parent and components, but no
  // other entry can refer to it.
  auto remember = [&](engine::Entity& e, const std::string& name, const std::string& parent,
                      const std::vector<ArenaComponent>& components) {
    if (!name.empty()) byName[name] = &e;
    if (!parent.empty()) withParents.emplace_back(&e, &parent);
    if (!components.empty()) withComponents.emplace_back(&e, &components);
  };

  // Every room is one closed chain, so running round its corners never
  // meets a seam between two shapes.
  for (const std::vector<engine::Vec2>& outline : arena.rooms) {
    // Sits at the root's origin without rotation, so the outline's coordinates serve unchanged as
    // collider points for the chain and the slabs.
    engine::Entity& room = Part(runtime, root, "", "Room", {}, 0.0f);
    room.tag = "Arena";
    room.SetLayer(kArenaLayer);
    auto& chain = room.AddComponent<engine::ChainCollider>();
    chain.points = outline;  // clockwise: characters are kept inside
    chain.closedLoop = true;
    // A chain stops only what stays on its inner side: a character falling
    // faster than its radius per step (some 20 units per second) would cross
    // it and be lost. A solid slab behind each wall, its face flush with the
    // chain, pushes such a character back in. The slabs add no seam to the
    // running surface: each wall's face is one edge of one slab.
    for (size_t i = 0; i < outline.size(); ++i) {
      const engine::Vec2 a = outline[i];
      // The modulo closes the outline: with 4 corners, the wall starting at corner 3 ends at
      // corner 0.
      const engine::Vec2 b = outline[(i + 1) % outline.size()];
      const engine::Vec2 along = (b - a).Normalized();
      // For a top wall from (0, 10) to (10, 10), `along` is (1, 0) and `outward` is (0, 1), so the
      // slab fills y from 10 to 12. A counter-clockwise outline would turn the slabs into the
      // room.
      const engine::Vec2 outward{-along.y, along.x};  // left of a clockwise outline
      auto& slab = room.AddComponent<engine::PolygonCollider>();
      slab.points = {a, b, b + outward * kRoomWallDepthUnits, a + outward * kRoomWallDepthUnits};
    }
  }
  for (const ArenaPart& solid : arena.solids) {
    engine::Entity& e = Part(runtime, root, solid.name, "Solid", solid.at, solid.rotationDegrees);
    e.tag = "Arena";
    e.SetLayer(kArenaLayer);
    // Collider and sprite come from the same shape, so what is drawn matches what stops a
    // character.
    AddCollider(e, solid.shape);
    AddSprite(e, solid.shape, solid.color, solid.order);
    remember(e, solid.name, solid.parent, solid.components);
  }
  for (const ArenaPart& decor : arena.decor) {
    engine::Entity& e = Part(runtime, root, decor.name, "Decor", decor.at, decor.rotationDegrees);
    AddSprite(e, decor.shape, decor.color, decor.order);
    remember(e, decor.name, decor.parent, decor.components);
  }
  for (const ArenaPart& marker : arena.markers) {
    // Gets neither sprite nor collider: a marker is a named place that other parts can ride on or
    // components can look up.
    engine::Entity& e = Part(runtime, root, marker.name, "Marker", marker.at, marker.rotationDegrees);
    remember(e, marker.name, marker.parent, marker.components);
  }
  for (engine::Vec2 at : arena.spawnPoints) {
    engine::Entity& e = Part(runtime, root, "", "SpawnPosition", at, 0.0f);
    // Spawn points are not remembered by name, so they stay under the root; the tag is what sets
    // them apart.
    e.tag = "SpawnPosition";
  }
  for (const ArenaPickup& pickup : arena.pickups) {
    engine::Entity& e = Part(runtime, root, pickup.name, "SpeedBonus", pickup.at, 0.0f);
    e.SetLayer(kPickupLayer);
    auto& trigger = e.AddComponent<engine::CircleCollider>();
    trigger.isTrigger = true;
    trigger.radius = pickup.radius;
    const PickupLook look = LookOf(pickup.kind);
    auto& sprite = e.AddComponent<engine::SpriteRenderer>();
    sprite.shape = look.shape;
    sprite.color = look.color;
    sprite.sortingOrder = kPickupOrder;
    sprite.size = {2.0f * pickup.radius, 2.0f * pickup.radius};
    if (look.shape == engine::SpriteShape::Polygon) {
      // A crystal: a tall diamond.
      const float r = pickup.radius;
      // The corners run counter-clockwise, as in ArenaShape. A radius of 0.5 gives a crystal 0.7
      // wide and 1 tall, which touches the trigger circle only at its top and bottom.
      sprite.points = {{0.0f, -r}, {0.7f * r, 0.0f}, {0.0f, r}, {-0.7f * r, 0.0f}};
    }
    auto& bonus = e.AddComponent<SpeedBonus>();
    bonus.myBonusType = pickup.kind;
    bonus.isOptionalSpeedBonus = pickup.optional;
    bonus.bonusSpeedValue = pickup.bonusSpeedValue;
    bonus.time = pickup.time;
    bonus.timeToReadyUp = pickup.timeToReadyUp;
    // Without the registered template the field keeps its default, so an arena can also be built
    // in a runtime that never registered the effects.
    if (runtime.HasTemplate(kBonusCollectTemplate)) bonus.collectBonusParticles = kBonusCollectTemplate;
    if (runtime.HasTemplate(kBonusReadyTemplate)) bonus.bonusReadyParticles = kBonusReadyTemplate;
    bonus.collectSoundTemplate = SoundTemplate(runtime, PickupSound(pickup.kind));
    remember(e, pickup.name, pickup.parent, pickup.components);
  }
  std::vector<std::pair<Portal*, const ArenaPortal*>> portals;
  for (const ArenaPortal& portal : arena.portals) {
    engine::Entity& e = Part(runtime, root, portal.name, "Portal", portal.at, 0.0f);
    e.SetLayer(kPickupLayer);
    auto& trigger = e.AddComponent<engine::CircleCollider>();
    trigger.isTrigger = true;
    trigger.radius = portal.radius;
    auto& sprite = e.AddComponent<engine::SpriteRenderer>();
    sprite.shape = engine::SpriteShape::Circle;
    sprite.color = portal.color;
    sprite.sortingOrder = kPortalOrder;
    sprite.size = {2.0f * portal.radius, 2.0f * portal.radius};
    auto& sender = e.AddComponent<Portal>();
    sender.teleportSoundTemplate = SoundTemplate(runtime, kPortalSound);
    // The partner may not exist yet, so the link waits until all portals have been created.
    portals.emplace_back(&sender, &portal);
    remember(e, portal.name, portal.parent, portal.components);
  }
  // Riders keep their file values as values in their parent's space.
  for (auto& [entity, parent] : withParents) {
    // A name that is not found leaves the part under the root. A rider at (1, 0) on an unrotated
    // parent at (3, 0) ends up at (4, 0) in the root's space.
    auto it = byName.find(*parent);
    if (it != byName.end()) entity->SetParent(it->second);
  }
  for (auto& [portal, data] : portals) {
    // Links one way only: for travel in both directions each portal has to name the other.
    auto it = byName.find(data->partner);
    if (it != byName.end()) portal->otherPortal = it->second;
  }
  // Returns null for an unknown name. It refers to the local map, so it may be used only until
  // BuildArena returns.
  const auto find = [&byName](const std::string& name) -> engine::Entity* {
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
  };
  // Comes last, so that a component can look up any named part and finds parents and portal links
  // already settled. The components of one part are added in file order.
  for (auto& [entity, components] : withComponents) {
    for (const ArenaComponent& component : *components) AddArenaComponent(*entity, component, find);
  }
  return root;
}

// Loads the catalog on each call and returns the names by value. Load errors stay in the local
// list and are not passed on to the caller.
std::vector<std::string> ArenaNames() {
  std::vector<std::string> errors;
  return LoadArenaCatalog(errors)->Names();
}

engine::Entity& BuildTestArena(engine::Runtime& runtime) {
  const auto folder = FindArenaFolder();
  // Without an arena folder the path is relative, so the file is looked for in the current
  // directory.
  ArenaParseResult read = ReadArenaFile(folder ? *folder / "box.json" : std::filesystem::path("box.json"));
  if (!read.arena) {
    for (const std::string& line : read.errors) runtime.log().Error(line);
    // The caller still gets a valid entity after a failed read, but one without ArenaInfo or
    // children; the reasons are in the log.
    return runtime.CreateEntity("Arena box (missing)");
  }
  return BuildArena(runtime, *read.arena);
}

}  // namespace game::content
