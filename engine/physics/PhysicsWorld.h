#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "engine/Math.h"
#include "engine/physics/LayerMask.h"

class b2World;
class b2Body;
class b2Fixture;
class b2Shape;
class b2DynamicTree;
struct b2FixtureProxy;

namespace engine::physics {

enum class BodyType { Static, Kinematic, Dynamic };

// A weak handle to a body. Once the body is destroyed every call that takes
// its id does nothing and returns the default, even after a new body has
// taken its slot: the slot's generation moves on, and an id would only come
// back after 2^32 reuses of one slot. IsValid says only that the id was
// handed out at all; PhysicsWorld::IsValid says whether the body still exists.
struct BodyId {
  int32_t index = -1;
  uint32_t generation = 0;

  constexpr bool IsValid() const { return index >= 0 && generation != 0; }
  constexpr bool operator==(const BodyId&) const = default;
};

// A weak handle to a shape, with the same rules as BodyId.
struct ShapeId {
  int32_t index = -1;
  uint32_t generation = 0;

  constexpr bool IsValid() const { return index >= 0 && generation != 0; }
  constexpr bool operator==(const ShapeId&) const = default;
};

struct ShapeDef {
  int layer = 0;  // 0..31; any other value makes the shape invalid
  bool isTrigger = false;
  uint64_t userId = 0;  // handed back in contacts and ray hits, never read here
  float friction = 0.2f;
  float restitution = 0.0f;
  float density = 1.0f;  // mass per square unit; 0 adds no mass
};

// A pair of shapes that started touching during the last step. Plain values:
// they stay readable after either shape is removed, but the shape ids then
// read invalid.
struct ContactBegin {
  uint64_t userIdA = 0;
  uint64_t userIdB = 0;
  bool triggerA = false;
  bool triggerB = false;
  ShapeId shapeA;
  ShapeId shapeB;
};

struct RaycastHit {
  Vec2 point;
  Vec2 normal;  // unit length, facing back along the ray
  float distance = 0;  // units from the ray origin
  uint64_t userId = 0;
  ShapeId shape;
};

// The 2D physics world of a scene: Box2D 2.4 behind generation-checked ids,
// collision layers with a layer matrix, and contacts collected during a step
// for delivery after it.
//
// Rules that come from Box2D and that the game relies on:
// - Two shapes meet only if at least one of their bodies is dynamic: a
//   kinematic or static trigger never sees another kinematic or static shape.
//   A body that is moved only by SetTransform yet must meet everything is
//   therefore dynamic, with gravity scale 0 and sleeping not allowed.
// - Shapes of the same body never meet.
// - Contacts are evaluated at the start of a step, before it moves anything.
//   A body placed with SetTransform between steps (likewise a shape added or
//   re-layered, a body re-typed or re-enabled, a matrix change) reports its
//   begin in the next Step; a body that the step itself carries into another
//   shape reports it one step later.
// - Polygons, boxes and chains carry Box2D's skin of b2_polygonRadius
//   (0.01 units), which contacts and OverlapCircle count as part of the shape.
// - Solid bodies collide with a chain only from the right of each segment
//   (looking from one vertex to the next): wind a loop counter-clockwise to
//   keep bodies out of it and clockwise to keep them in. Queries treat chains
//   as two-sided.
//
// Nothing here may be called while a step runs; no game code runs inside a
// step, since contacts are only collected there. Not thread-safe.
class PhysicsWorld {
 public:
  explicit PhysicsWorld(Vec2 gravity = {0.0f, -9.81f});
  ~PhysicsWorld();
  // Box2D keeps pointers to this object's callbacks, so it stays where it is.
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // Returns an invalid id when the position or angle is not finite.
  BodyId CreateBody(BodyType type, Vec2 position, float angleDegrees);
  // Its shapes go with it. Safe between steps, also while it touches others.
  void DestroyBody(BodyId body);
  bool IsValid(BodyId body) const;

  // Shapes are placed in the body's own frame. Each returns an invalid id,
  // and changes nothing, when the body is gone, the def is out of range
  // (layer outside 0..31, negative or non-finite friction, restitution or
  // density) or the geometry is one Box2D would refuse:
  // - circle: finite centre, radius > 0;
  // - box: finite values, both half extents at least b2_linearSlop / 2;
  // - polygon: 3..8 finite vertices in convex position (any winding), no two
  //   closer than b2_linearSlop, enclosing more than b2_linearSlop squared;
  // - chain: at least 2 finite vertices (3 for a closed loop), neighbours
  //   (and, for a loop, the last and the first) farther apart than
  //   b2_linearSlop. An open chain continues straight past its ends.
  ShapeId AddCircle(BodyId body, Vec2 centerLocal, float radius, const ShapeDef& def);
  ShapeId AddBox(BodyId body, Vec2 centerLocal, Vec2 halfExtents, float angleDegrees,
                 const ShapeDef& def);
  ShapeId AddPolygon(BodyId body, std::span<const Vec2> verticesLocal, const ShapeDef& def);
  ShapeId AddChain(BodyId body, std::span<const Vec2> verticesLocal, bool closedLoop,
                   const ShapeDef& def);
  void RemoveShape(ShapeId shape);
  bool IsValid(ShapeId shape) const;

  // Takes effect for contacts from the next step: a touching pair whose
  // layers stop meeting ends silently; a pair that meets again while
  // overlapping reports a new begin. Layers outside 0..31 are ignored.
  void SetShapeLayer(ShapeId shape, int layer);
  // A pair that already touches keeps touching and reports no new begin;
  // the flag decides which list the next begins of the shape go to.
  void SetShapeTrigger(ShapeId shape, bool isTrigger);
  int ShapeLayer(ShapeId shape) const;  // 0 for an invalid id
  bool IsShapeTrigger(ShapeId shape) const;
  uint64_t ShapeUserId(ShapeId shape) const;
  BodyId ShapeBody(ShapeId shape) const;  // invalid for an invalid id

  // Body state. Angles are in degrees, angular speeds in degrees per second.
  // Calls with non-finite values are ignored. Setters follow Box2D: a static
  // body keeps zero velocity and ignores forces and impulses.
  void SetTransform(BodyId body, Vec2 position, float angleDegrees);  // wakes the body
  Vec2 Position(BodyId body) const;
  float AngleDegrees(BodyId body) const;
  void SetLinearVelocity(BodyId body, Vec2 velocity);
  Vec2 LinearVelocity(BodyId body) const;
  void SetAngularVelocityDegrees(BodyId body, float degreesPerSecond);
  float AngularVelocityDegrees(BodyId body) const;
  void ApplyLinearImpulse(BodyId body, Vec2 impulse);  // at the centre of mass
  void ApplyForce(BodyId body, Vec2 force);  // at the centre of mass, for the next step only
  void ApplyAngularImpulse(BodyId body, float impulse);
  void SetGravityScale(BodyId body, float scale);
  void SetSleepingAllowed(BodyId body, bool allowed);
  void SetFixedRotation(BodyId body, bool fixed);
  // Restarts the body's contacts: pairs that still overlap report a new begin
  // in the next step.
  void SetBodyType(BodyId body, BodyType type);
  BodyType Type(BodyId body) const;  // Static for an invalid id
  bool IsAwake(BodyId body) const;
  // A disabled body keeps its shapes but takes part in no contact and no
  // query; enabling it again reports begins with what it overlaps in the next
  // step.
  void SetEnabled(BodyId body, bool enabled);
  bool IsEnabled(BodyId body) const;

  // Which layers meet: a symmetric 32x32 matrix, every pair meeting by
  // default. Changing it re-evaluates the contacts of the shapes on those
  // layers from the next step. Queries do not consult it.
  // Continuous collision keeps fast bodies that move by velocity from
  // passing through thin static shapes; on by default. A world whose moving
  // bodies are all placed by their transforms gains nothing from it.
  void SetContinuousPhysics(bool on);
  bool ContinuousPhysics() const;
  void SetLayersCollide(int layerA, int layerB, bool collide);
  bool LayersCollide(int layerA, int layerB) const;  // false outside 0..31

  // One fixed step. A negative or non-finite step only clears the contact
  // lists; a zero step evaluates contacts without moving anything.
  void Step(float dtSeconds);
  // Begins of the last step where at least one shape is a trigger, in the
  // order Box2D reported them. Valid until the next Step.
  std::span<const ContactBegin> BeganTriggerContacts() const { return triggerBegins; }
  // Begins of the last step between two solid shapes, same rules.
  std::span<const ContactBegin> BeganSolidContacts() const { return solidBegins; }

  // Queries look only at solid shapes whose layer is in layerMask; triggers
  // are never found. They neither allocate nor change the world.
  bool OverlapCircle(Vec2 center, float radius, LayerMask layerMask) const;
  // The closest hit along the normalised direction within length units. None
  // when length <= 0 or the direction is zero or anything is non-finite. A
  // ray that starts inside a circle, box or polygon does not hit that shape
  // (Box2D's rule); it may still hit others beyond.
  std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction, float length,
                                    LayerMask layerMask) const;

  size_t BodyCount() const { return bodyCount; }
  size_t ShapeCount() const { return shapeCount; }

 private:
  class Callbacks;

  struct BodySlot {
    b2Body* body = nullptr;  // owned by the Box2D world; null while the slot is free
    uint32_t generation = 1;
    int32_t nextFree = -1;
  };

  struct ShapeSlot {
    b2Fixture* fixture = nullptr;  // owned by its Box2D body; null while the slot is free
    uint32_t generation = 1;
    int32_t nextFree = -1;
    int32_t bodyIndex = -1;
    int layer = 0;
    uint64_t userId = 0;
  };

  static constexpr std::array<LayerMask, kLayerCount> MakeFullMatrix() {
    std::array<LayerMask, kLayerCount> rows{};
    rows.fill(kAllLayers);
    return rows;
  }

  b2Body* Find(BodyId body) const;
  b2Fixture* Find(ShapeId shape) const;
  ShapeId AttachShape(BodyId body, const b2Shape& shape, const ShapeDef& def);
  void FreeShapeSlot(int32_t index);
  ShapeId IdOfFixture(b2Fixture* fixture) const;

  std::vector<BodySlot> bodies;
  std::vector<ShapeSlot> shapes;
  int32_t firstFreeBody = -1;
  int32_t firstFreeShape = -1;
  size_t bodyCount = 0;
  size_t shapeCount = 0;
  // Row a holds the layers that meet layer a; kept symmetric.
  std::array<LayerMask, kLayerCount> layerMatrix = MakeFullMatrix();
  std::vector<ContactBegin> triggerBegins;
  std::vector<ContactBegin> solidBegins;
  // Set after Refilter or SetType touched proxies that Box2D would only pair
  // up at the end of the next step's solve.
  bool pairSearchPending = false;

  // Queries on layers that only static shapes use (the ground of a level)
  // walk a small tree of the static shapes instead of the whole broadphase,
  // which also holds every moving body. Both are rebuilt lazily, on the first
  // query after a change that could affect them.
  void RefreshQueryCaches() const;
  void MarkStaticShapesChanged() const { staticTreeDirty = true; movableLayersDirty = true; }
  mutable std::unique_ptr<b2DynamicTree> staticTree;
  mutable std::vector<b2FixtureProxy> staticProxies;  // the tree's user data points here
  mutable bool staticTreeDirty = true;
  mutable LayerMask movableLayers = 0;  // layers that hold a solid shape of a non-static body
  mutable bool movableLayersDirty = true;
  // Declared before the world: the world points at them until it is gone.
  std::unique_ptr<Callbacks> callbacks;
  std::unique_ptr<b2World> world;

};

}  // namespace engine::physics
