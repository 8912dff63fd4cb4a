#include "engine/physics/PhysicsWorld.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::physics {
namespace {

// Box2D's recommended iteration counts; more buy nothing the game can see.
constexpr int32 kVelocityIterations = 8;
constexpr int32 kPositionIterations = 3;

// Shape geometry is refused beyond this distance from its body's origin:
// further out, float spacing approaches b2_linearSlop and the checks below
// that keep Box2D's assertions quiet stop meaning anything.
constexpr float kMaxLocalCoordinateUnits = 10000.0f;

constexpr float kLinearSlopSquared = b2_linearSlop * b2_linearSlop;

static_assert(sizeof(uintptr_t) >= sizeof(uint64_t), "fixture tags need 64 bits");

// A fixture's user data holds its shape slot in the low 32 bits and its layer
// above, so the contact filter and the queries read the layer from the
// fixture they already hold instead of from the shape table.
uintptr_t PackTag(int32_t slotIndex, int layer) {
  return (static_cast<uintptr_t>(static_cast<uint32_t>(layer)) << 32) |
         static_cast<uint32_t>(slotIndex);
}

int32_t TagSlot(b2Fixture& fixture) {
  return static_cast<int32_t>(static_cast<uint32_t>(fixture.GetUserData().pointer));
}

int TagLayer(b2Fixture& fixture) {
  return static_cast<int>((fixture.GetUserData().pointer >> 32) & 0xFFu);
}

b2Vec2 ToB2(Vec2 v) { return {v.x, v.y}; }
Vec2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

b2BodyType ToB2(BodyType type) {
  switch (type) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: return b2_dynamicBody;
  }
  return b2_staticBody;
}

BodyType FromB2(b2BodyType type) {
  switch (type) {
    case b2_staticBody: return BodyType::Static;
    case b2_kinematicBody: return BodyType::Kinematic;
    case b2_dynamicBody: return BodyType::Dynamic;
  }
  return BodyType::Static;
}

bool IsFinite(Vec2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool IsLocalCoordinate(float value) {
  return std::isfinite(value) && std::fabs(value) <= kMaxLocalCoordinateUnits;
}

bool IsLocalPoint(Vec2 v) { return IsLocalCoordinate(v.x) && IsLocalCoordinate(v.y); }

bool IsValidDef(const ShapeDef& def) {
  const auto nonNegative = [](float value) { return std::isfinite(value) && value >= 0.0f; };
  return IsValidLayer(def.layer) && nonNegative(def.friction) && nonNegative(def.restitution) &&
         nonNegative(def.density);
}

float Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
  return b2Cross(a - o, b - o);
}

// Fills `polygon` from vertices that Box2D accepts without asserting, or
// returns false. Box2D itself builds the convex hull of any point set and
// asserts when it degenerates; here a set that is not in convex position is
// refused too, because a concave outline silently becoming its hull is a
// content error nobody would notice.
bool BuildPolygon(std::span<const Vec2> vertices, b2PolygonShape& polygon) {
  const size_t count = vertices.size();
  if (count < 3 || count > static_cast<size_t>(b2_maxPolygonVertices)) {
    return false;
  }
  std::array<b2Vec2, b2_maxPolygonVertices> points{};
  for (size_t i = 0; i < count; ++i) {
    if (!IsLocalPoint(vertices[i])) {
      return false;
    }
    points[i] = ToB2(vertices[i]);
    for (size_t j = 0; j < i; ++j) {
      if (b2DistanceSquared(points[i], points[j]) <= kLinearSlopSquared) {
        return false;
      }
    }
  }

  // Monotone chain hull, counter-clockwise, collinear points dropped.
  std::array<b2Vec2, b2_maxPolygonVertices> sorted = points;
  std::sort(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(count),
            [](const b2Vec2& a, const b2Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::array<b2Vec2, 2 * b2_maxPolygonVertices> hull{};
  size_t hullCount = 0;
  for (size_t i = 0; i < count; ++i) {
    while (hullCount >= 2 && Cross(hull[hullCount - 2], hull[hullCount - 1], sorted[i]) <= 0.0f) {
      --hullCount;
    }
    hull[hullCount++] = sorted[i];
  }
  const size_t lowerCount = hullCount + 1;
  for (size_t i = count - 1; i-- > 0;) {
    while (hullCount >= lowerCount &&
           Cross(hull[hullCount - 2], hull[hullCount - 1], sorted[i]) <= 0.0f) {
      --hullCount;
    }
    hull[hullCount++] = sorted[i];
  }
  --hullCount;  // the last point closed the loop onto the first
  if (hullCount < 3) {
    return false;
  }

  float doubleArea = 0.0f;
  for (size_t i = 1; i + 1 < hullCount; ++i) {
    doubleArea += Cross(hull[0], hull[i], hull[i + 1]);
  }
  if (doubleArea <= 2.0f * kLinearSlopSquared) {
    return false;
  }

  // Every vertex the hull dropped must lie on its boundary (a collinear
  // point, or float noise within the slop); one further inside is a dent.
  for (size_t p = 0; p < count; ++p) {
    float depth = std::numeric_limits<float>::max();
    for (size_t i = 0; i < hullCount; ++i) {
      const b2Vec2& a = hull[i];
      const b2Vec2 edge = hull[(i + 1) % hullCount] - a;
      depth = std::min(depth, b2Cross(edge, points[p] - a) / edge.Length());
    }
    if (depth > b2_linearSlop) {
      return false;
    }
  }

  polygon.Set(hull.data(), static_cast<int32>(hullCount));
  return polygon.Validate();
}

bool IsValidChain(std::span<const Vec2> vertices, bool closedLoop) {
  const size_t minCount = closedLoop ? 3 : 2;
  if (vertices.size() < minCount ||
      vertices.size() > static_cast<size_t>(std::numeric_limits<int32>::max())) {
    return false;
  }
  for (size_t i = 0; i < vertices.size(); ++i) {
    if (!IsLocalPoint(vertices[i])) {
      return false;
    }
    if (i > 0 && (vertices[i] - vertices[i - 1]).LengthSquared() <= kLinearSlopSquared) {
      return false;
    }
  }
  return !closedLoop ||
         (vertices.front() - vertices.back()).LengthSquared() > kLinearSlopSquared;
}

// Broadphase visitor for OverlapCircle: b2BroadPhase::Query calls it for every
// proxy whose fat box meets the circle's box; returning false stops the search.
template <class Source>
struct OverlapVisitor {
  const Source& broadPhase;
  const b2CircleShape& circle;
  const b2Transform& circleTransform;
  const b2AABB& circleBox;
  LayerMask layerMask = 0;
  bool found = false;

  bool QueryCallback(int32 proxyId) {
    const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(proxyId));
    b2Fixture& fixture = *proxy->fixture;
    if (fixture.IsSensor() || (LayerBit(TagLayer(fixture)) & layerMask) == 0 ||
        !b2TestOverlap(proxy->aabb, circleBox)) {
      return true;
    }
    found = b2TestOverlap(&circle, 0, fixture.GetShape(), proxy->childIndex, circleTransform,
                          fixture.GetBody()->GetTransform());
    return !found;
  }
};

// Broadphase visitor for Raycast: b2BroadPhase::RayCast calls it for every
// proxy along the ray; the fraction it returns clips the ray, so the last hit
// kept is the closest.
template <class Source>
struct RaycastVisitor {
  const Source& broadPhase;
  LayerMask layerMask = 0;
  b2Fixture* hitFixture = nullptr;
  b2Vec2 hitNormal{0.0f, 0.0f};
  float hitFraction = 1.0f;

  float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
    const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase.GetUserData(proxyId));
    b2Fixture& fixture = *proxy->fixture;
    if (fixture.IsSensor() || (LayerBit(TagLayer(fixture)) & layerMask) == 0) {
      return input.maxFraction;
    }
    b2RayCastOutput output{};
    bool hit = false;
    if (fixture.GetType() == b2Shape::e_chain) {
      // Box2D's chain segments only answer rays from their right side; a
      // wall found by OverlapCircle from either side must be hit from both.
      b2EdgeShape segment;
      static_cast<const b2ChainShape*>(fixture.GetShape())->GetChildEdge(&segment, proxy->childIndex);
      segment.m_oneSided = false;
      hit = segment.RayCast(&output, input, fixture.GetBody()->GetTransform(), 0);
    } else {
      hit = fixture.RayCast(&output, input, proxy->childIndex);
    }
    if (!hit) {
      return input.maxFraction;
    }
    hitFixture = &fixture;
    hitNormal = output.normal;
    hitFraction = output.fraction;
    return output.fraction;
  }
};

uint32_t NextGeneration(uint32_t generation) {
  // Zero is what a default id carries, so it is never handed out.
  return generation == std::numeric_limits<uint32_t>::max() ? 1u : generation + 1u;
}

}  // namespace

// Box2D calls both during FindNewContacts and Collide, inside b2World::Step
// or the pair search before it; they only read tables and append begins.
class PhysicsWorld::Callbacks final : public b2ContactListener, public b2ContactFilter {
 public:
  explicit Callbacks(PhysicsWorld& ownerWorld) : owner(ownerWorld) {}

  bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override {
    return (owner.layerMatrix[static_cast<size_t>(TagLayer(*fixtureA))] &
            LayerBit(TagLayer(*fixtureB))) != 0;
  }

  void BeginContact(b2Contact* contact) override {
    b2Fixture* fixtureA = contact->GetFixtureA();
    b2Fixture* fixtureB = contact->GetFixtureB();
    ContactBegin begin;
    begin.shapeA = owner.IdOfFixture(fixtureA);
    begin.shapeB = owner.IdOfFixture(fixtureB);
    begin.userIdA = owner.shapes[static_cast<size_t>(begin.shapeA.index)].userId;
    begin.userIdB = owner.shapes[static_cast<size_t>(begin.shapeB.index)].userId;
    begin.triggerA = fixtureA->IsSensor();
    begin.triggerB = fixtureB->IsSensor();
    (begin.triggerA || begin.triggerB ? owner.triggerBegins : owner.solidBegins).push_back(begin);
  }

 private:
  PhysicsWorld& owner;  // owns this object and outlives the Box2D world that calls it
};

PhysicsWorld::PhysicsWorld(Vec2 gravity)
    : callbacks(std::make_unique<Callbacks>(*this)),
      world(std::make_unique<b2World>(IsFinite(gravity) ? ToB2(gravity) : b2Vec2{0.0f, 0.0f})) {
  world->SetContactListener(callbacks.get());
  world->SetContactFilter(callbacks.get());
  // An arena with ten characters begins a few dozen contacts in a busy step;
  // reserving keeps the first matches from growing the lists mid-step.
  triggerBegins.reserve(64);
  solidBegins.reserve(64);
}

PhysicsWorld::~PhysicsWorld() = default;

b2Body* PhysicsWorld::Find(BodyId body) const {
  if (body.index < 0 || static_cast<size_t>(body.index) >= bodies.size()) {
    return nullptr;
  }
  const BodySlot& slot = bodies[static_cast<size_t>(body.index)];
  return slot.generation == body.generation ? slot.body : nullptr;
}

b2Fixture* PhysicsWorld::Find(ShapeId shape) const {
  if (shape.index < 0 || static_cast<size_t>(shape.index) >= shapes.size()) {
    return nullptr;
  }
  const ShapeSlot& slot = shapes[static_cast<size_t>(shape.index)];
  return slot.generation == shape.generation ? slot.fixture : nullptr;
}

ShapeId PhysicsWorld::IdOfFixture(b2Fixture* fixture) const {
  const int32_t index = TagSlot(*fixture);
  return {index, shapes[static_cast<size_t>(index)].generation};
}

BodyId PhysicsWorld::CreateBody(BodyType type, Vec2 position, float angleDegrees) {
  if (!IsFinite(position) || !std::isfinite(angleDegrees)) {
    return {};
  }
  int32_t index = firstFreeBody;
  if (index >= 0) {
    firstFreeBody = bodies[static_cast<size_t>(index)].nextFree;
  } else {
    index = static_cast<int32_t>(bodies.size());
    bodies.emplace_back();
  }
  b2BodyDef def;
  def.type = ToB2(type);
  def.position = ToB2(position);
  def.angle = angleDegrees * kDegToRad;
  def.userData.pointer = static_cast<uintptr_t>(index);
  BodySlot& slot = bodies[static_cast<size_t>(index)];
  slot.body = world->CreateBody(&def);
  slot.nextFree = -1;
  ++bodyCount;
  return {index, slot.generation};
}

void PhysicsWorld::DestroyBody(BodyId body) {
  b2Body* target = Find(body);
  if (target == nullptr) {
    return;
  }
  for (b2Fixture* fixture = target->GetFixtureList(); fixture != nullptr;
       fixture = fixture->GetNext()) {
    FreeShapeSlot(TagSlot(*fixture));
  }
  world->DestroyBody(target);
  BodySlot& slot = bodies[static_cast<size_t>(body.index)];
  slot.body = nullptr;
  slot.generation = NextGeneration(slot.generation);
  slot.nextFree = firstFreeBody;
  firstFreeBody = body.index;
  --bodyCount;
}

bool PhysicsWorld::IsValid(BodyId body) const { return Find(body) != nullptr; }

ShapeId PhysicsWorld::AttachShape(BodyId body, const b2Shape& shape, const ShapeDef& def) {
  b2Body* target = Find(body);
  if (target == nullptr || !IsValidDef(def)) {
    return {};
  }
  int32_t index = firstFreeShape;
  if (index >= 0) {
    firstFreeShape = shapes[static_cast<size_t>(index)].nextFree;
  } else {
    index = static_cast<int32_t>(shapes.size());
    shapes.emplace_back();
  }
  b2FixtureDef fixtureDef;
  fixtureDef.shape = &shape;
  fixtureDef.friction = def.friction;
  fixtureDef.restitution = def.restitution;
  fixtureDef.density = def.density;
  fixtureDef.isSensor = def.isTrigger;
  fixtureDef.userData.pointer = PackTag(index, def.layer);
  ShapeSlot& slot = shapes[static_cast<size_t>(index)];
  slot.fixture = target->CreateFixture(&fixtureDef);
  MarkStaticShapesChanged();
  slot.nextFree = -1;
  slot.bodyIndex = body.index;
  slot.layer = def.layer;
  slot.userId = def.userId;
  ++shapeCount;
  return {index, slot.generation};
}

void PhysicsWorld::FreeShapeSlot(int32_t index) {
  MarkStaticShapesChanged();
  ShapeSlot& slot = shapes[static_cast<size_t>(index)];
  slot.fixture = nullptr;
  slot.generation = NextGeneration(slot.generation);
  slot.nextFree = firstFreeShape;
  slot.bodyIndex = -1;
  firstFreeShape = index;
  --shapeCount;
}

ShapeId PhysicsWorld::AddCircle(BodyId body, Vec2 centerLocal, float radius, const ShapeDef& def) {
  if (!IsLocalPoint(centerLocal) || !IsLocalCoordinate(radius) || radius <= 0.0f) {
    return {};
  }
  b2CircleShape circle;
  circle.m_p = ToB2(centerLocal);
  circle.m_radius = radius;
  return AttachShape(body, circle, def);
}

ShapeId PhysicsWorld::AddBox(BodyId body, Vec2 centerLocal, Vec2 halfExtents, float angleDegrees,
                             const ShapeDef& def) {
  constexpr float kMinHalfExtent = 0.5f * b2_linearSlop;
  if (!IsLocalPoint(centerLocal) || !IsLocalPoint(halfExtents) || !std::isfinite(angleDegrees) ||
      halfExtents.x < kMinHalfExtent || halfExtents.y < kMinHalfExtent) {
    return {};
  }
  b2PolygonShape box;
  box.SetAsBox(halfExtents.x, halfExtents.y, ToB2(centerLocal), angleDegrees * kDegToRad);
  return AttachShape(body, box, def);
}

ShapeId PhysicsWorld::AddPolygon(BodyId body, std::span<const Vec2> verticesLocal,
                                 const ShapeDef& def) {
  b2PolygonShape polygon;
  if (!BuildPolygon(verticesLocal, polygon)) {
    return {};
  }
  return AttachShape(body, polygon, def);
}

ShapeId PhysicsWorld::AddChain(BodyId body, std::span<const Vec2> verticesLocal, bool closedLoop,
                               const ShapeDef& def) {
  // Checked before building: b2ChainShape allocates, and bad input asserts.
  if (Find(body) == nullptr || !IsValidDef(def) || !IsValidChain(verticesLocal, closedLoop)) {
    return {};
  }
  // Vec2 and b2Vec2 are both two packed floats, but copying keeps the
  // layouts free to differ.
  std::vector<b2Vec2> points(verticesLocal.size());
  std::transform(verticesLocal.begin(), verticesLocal.end(), points.begin(),
                 [](Vec2 v) { return ToB2(v); });
  b2ChainShape chain;
  const auto count = static_cast<int32>(points.size());
  if (closedLoop) {
    chain.CreateLoop(points.data(), count);
  } else {
    const b2Vec2 before = 2.0f * points[0] - points[1];
    const b2Vec2 after = 2.0f * points[points.size() - 1] - points[points.size() - 2];
    chain.CreateChain(points.data(), count, before, after);
  }
  return AttachShape(body, chain, def);
}

void PhysicsWorld::RemoveShape(ShapeId shape) {
  b2Fixture* fixture = Find(shape);
  if (fixture == nullptr) {
    return;
  }
  fixture->GetBody()->DestroyFixture(fixture);
  FreeShapeSlot(shape.index);
}

bool PhysicsWorld::IsValid(ShapeId shape) const { return Find(shape) != nullptr; }

void PhysicsWorld::SetShapeLayer(ShapeId shape, int layer) {
  b2Fixture* fixture = Find(shape);
  if (fixture == nullptr || !IsValidLayer(layer)) {
    return;
  }
  ShapeSlot& slot = shapes[static_cast<size_t>(shape.index)];
  if (slot.layer == layer) {
    return;
  }
  slot.layer = layer;
  MarkStaticShapesChanged();
  fixture->GetUserData().pointer = PackTag(shape.index, layer);
  fixture->Refilter();
  // A sleeping body's contacts are not updated, so the change would wait.
  fixture->GetBody()->SetAwake(true);
  pairSearchPending = true;
}

void PhysicsWorld::SetShapeTrigger(ShapeId shape, bool isTrigger) {
  if (b2Fixture* fixture = Find(shape)) {
    fixture->SetSensor(isTrigger);
    MarkStaticShapesChanged();
  }
}

int PhysicsWorld::ShapeLayer(ShapeId shape) const {
  return Find(shape) != nullptr ? shapes[static_cast<size_t>(shape.index)].layer : 0;
}

bool PhysicsWorld::IsShapeTrigger(ShapeId shape) const {
  const b2Fixture* fixture = Find(shape);
  return fixture != nullptr && fixture->IsSensor();
}

uint64_t PhysicsWorld::ShapeUserId(ShapeId shape) const {
  return Find(shape) != nullptr ? shapes[static_cast<size_t>(shape.index)].userId : 0;
}

BodyId PhysicsWorld::ShapeBody(ShapeId shape) const {
  if (Find(shape) == nullptr) {
    return {};
  }
  const int32_t index = shapes[static_cast<size_t>(shape.index)].bodyIndex;
  return {index, bodies[static_cast<size_t>(index)].generation};
}

void PhysicsWorld::SetTransform(BodyId body, Vec2 position, float angleDegrees) {
  b2Body* target = Find(body);
  if (target == nullptr || !IsFinite(position) || !std::isfinite(angleDegrees)) {
    return;
  }
  target->SetTransform(ToB2(position), angleDegrees * kDegToRad);
  if (target->GetType() == b2_staticBody) staticTreeDirty = true;
  // Box2D 2.4 leaves a sleeping body asleep here, and a pair with no awake
  // body is never updated: a moved trigger would report nothing.
  target->SetAwake(true);
}

Vec2 PhysicsWorld::Position(BodyId body) const {
  const b2Body* target = Find(body);
  return target != nullptr ? FromB2(target->GetPosition()) : Vec2{};
}

float PhysicsWorld::AngleDegrees(BodyId body) const {
  const b2Body* target = Find(body);
  return target != nullptr ? target->GetAngle() * kRadToDeg : 0.0f;
}

void PhysicsWorld::SetLinearVelocity(BodyId body, Vec2 velocity) {
  b2Body* target = Find(body);
  if (target != nullptr && IsFinite(velocity)) {
    target->SetLinearVelocity(ToB2(velocity));
  }
}

Vec2 PhysicsWorld::LinearVelocity(BodyId body) const {
  const b2Body* target = Find(body);
  return target != nullptr ? FromB2(target->GetLinearVelocity()) : Vec2{};
}

void PhysicsWorld::SetAngularVelocityDegrees(BodyId body, float degreesPerSecond) {
  b2Body* target = Find(body);
  if (target != nullptr && std::isfinite(degreesPerSecond)) {
    target->SetAngularVelocity(degreesPerSecond * kDegToRad);
  }
}

float PhysicsWorld::AngularVelocityDegrees(BodyId body) const {
  const b2Body* target = Find(body);
  return target != nullptr ? target->GetAngularVelocity() * kRadToDeg : 0.0f;
}

void PhysicsWorld::ApplyLinearImpulse(BodyId body, Vec2 impulse) {
  b2Body* target = Find(body);
  if (target != nullptr && IsFinite(impulse)) {
    target->ApplyLinearImpulseToCenter(ToB2(impulse), true);
  }
}

void PhysicsWorld::ApplyForce(BodyId body, Vec2 force) {
  b2Body* target = Find(body);
  if (target != nullptr && IsFinite(force)) {
    target->ApplyForceToCenter(ToB2(force), true);
  }
}

void PhysicsWorld::ApplyAngularImpulse(BodyId body, float impulse) {
  b2Body* target = Find(body);
  if (target != nullptr && std::isfinite(impulse)) {
    target->ApplyAngularImpulse(impulse, true);
  }
}

void PhysicsWorld::SetGravityScale(BodyId body, float scale) {
  b2Body* target = Find(body);
  if (target != nullptr && std::isfinite(scale)) {
    target->SetGravityScale(scale);
  }
}

void PhysicsWorld::SetSleepingAllowed(BodyId body, bool allowed) {
  if (b2Body* target = Find(body)) {
    target->SetSleepingAllowed(allowed);
  }
}

void PhysicsWorld::SetFixedRotation(BodyId body, bool fixed) {
  if (b2Body* target = Find(body)) {
    target->SetFixedRotation(fixed);
  }
}

void PhysicsWorld::SetBodyType(BodyId body, BodyType type) {
  b2Body* target = Find(body);
  if (target == nullptr || target->GetType() == ToB2(type)) {
    return;
  }
  // Box2D drops the body's contacts and touches its proxies, which it would
  // pair up again only at the end of the next step's solve.
  target->SetType(ToB2(type));
  MarkStaticShapesChanged();
  pairSearchPending = true;
}

BodyType PhysicsWorld::Type(BodyId body) const {
  const b2Body* target = Find(body);
  return target != nullptr ? FromB2(target->GetType()) : BodyType::Static;
}

bool PhysicsWorld::IsAwake(BodyId body) const {
  const b2Body* target = Find(body);
  return target != nullptr && target->IsAwake();
}

void PhysicsWorld::SetEnabled(BodyId body, bool enabled) {
  b2Body* target = Find(body);
  if (target == nullptr || target->IsEnabled() == enabled) {
    return;
  }
  // Enabling marks the world for a pair search before the next collide pass.
  target->SetEnabled(enabled);
  MarkStaticShapesChanged();
}

bool PhysicsWorld::IsEnabled(BodyId body) const {
  const b2Body* target = Find(body);
  return target != nullptr && target->IsEnabled();
}

void PhysicsWorld::SetLayersCollide(int layerA, int layerB, bool collide) {
  if (!IsValidLayer(layerA) || !IsValidLayer(layerB) || LayersCollide(layerA, layerB) == collide) {
    return;
  }
  LayerMask& rowA = layerMatrix[static_cast<size_t>(layerA)];
  LayerMask& rowB = layerMatrix[static_cast<size_t>(layerB)];
  if (collide) {
    rowA |= LayerBit(layerB);
    rowB |= LayerBit(layerA);
  } else {
    rowA &= ~LayerBit(layerB);
    rowB &= ~LayerBit(layerA);
  }
  // Box2D consults the filter only when a pair is made or flagged, so the
  // shapes on these layers are flagged; the matrix changes rarely.
  for (const ShapeSlot& slot : shapes) {
    if (slot.fixture != nullptr && (slot.layer == layerA || slot.layer == layerB)) {
      slot.fixture->Refilter();
      slot.fixture->GetBody()->SetAwake(true);
    }
  }
  pairSearchPending = true;
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
  return IsValidLayer(layerA) &&
         (layerMatrix[static_cast<size_t>(layerA)] & LayerBit(layerB)) != 0;
}

void PhysicsWorld::SetContinuousPhysics(bool on) { world->SetContinuousPhysics(on); }

bool PhysicsWorld::ContinuousPhysics() const { return world->GetContinuousPhysics(); }

void PhysicsWorld::Step(float dtSeconds) {
  triggerBegins.clear();
  solidBegins.clear();
  if (!std::isfinite(dtSeconds) || dtSeconds < 0.0f) {
    return;
  }
  if (pairSearchPending) {
    // b2World::Step pairs up touched proxies before its collide pass only
    // after SetTransform, a new fixture or SetEnabled; proxies touched by
    // Refilter or SetType would wait for the pair search at the end of this
    // step's solve and report their begins a step late. The world is ours
    // and not const, so the cast only undoes GetContactManager's view.
    const_cast<b2ContactManager&>(world->GetContactManager()).FindNewContacts();
    pairSearchPending = false;
  }
  world->Step(dtSeconds, kVelocityIterations, kPositionIterations);
}

void PhysicsWorld::RefreshQueryCaches() const {
  if (movableLayersDirty) {
    movableLayers = 0;
    for (const b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
      if (body->GetType() == b2_staticBody || !body->IsEnabled()) continue;
      for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
        if (!fixture->IsSensor()) movableLayers |= LayerBit(TagLayer(const_cast<b2Fixture&>(*fixture)));
      }
    }
    movableLayersDirty = false;
  }
  if (!staticTreeDirty) return;
  staticTree = std::make_unique<b2DynamicTree>();
  size_t count = 0;
  for (const b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
    if (body->GetType() != b2_staticBody || !body->IsEnabled()) continue;
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
      count += static_cast<size_t>(fixture->GetShape()->GetChildCount());
    }
  }
  // Reserved in full first: the tree keeps pointers into this vector.
  staticProxies.clear();
  staticProxies.reserve(count);
  for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
    if (body->GetType() != b2_staticBody || !body->IsEnabled()) continue;
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
      const b2Shape* shape = fixture->GetShape();
      for (int32 child = 0; child < shape->GetChildCount(); ++child) {
        b2FixtureProxy& proxy = staticProxies.emplace_back();
        shape->ComputeAABB(&proxy.aabb, body->GetTransform(), child);
        proxy.fixture = fixture;
        proxy.childIndex = child;
        proxy.proxyId = staticTree->CreateProxy(proxy.aabb, &proxy);
      }
    }
  }
  staticTreeDirty = false;
}

bool PhysicsWorld::OverlapCircle(Vec2 center, float radius, LayerMask layerMask) const {
  if (!IsFinite(center) || !std::isfinite(radius) || radius <= 0.0f || layerMask == 0) {
    return false;
  }
  b2CircleShape circle;
  circle.m_radius = radius;
  const b2Transform circleTransform(ToB2(center), b2Rot(0.0f));
  b2AABB circleBox;
  circle.ComputeAABB(&circleBox, circleTransform, 0);
  if (!circleBox.IsValid()) {
    return false;
  }
  RefreshQueryCaches();
  if ((layerMask & movableLayers) == 0) {
    OverlapVisitor<b2DynamicTree> visitor{*staticTree, circle, circleTransform, circleBox, layerMask};
    staticTree->Query(&visitor, circleBox);
    return visitor.found;
  }
  const b2BroadPhase& broadPhase = world->GetContactManager().m_broadPhase;
  OverlapVisitor<b2BroadPhase> visitor{broadPhase, circle, circleTransform, circleBox, layerMask};
  broadPhase.Query(&visitor, circleBox);
  return visitor.found;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(Vec2 origin, Vec2 direction, float length,
                                                LayerMask layerMask) const {
  if (!IsFinite(origin) || !IsFinite(direction) || !std::isfinite(length) || length <= 0.0f ||
      layerMask == 0) {
    return std::nullopt;
  }
  const Vec2 unit = direction.Normalized();
  const Vec2 end = origin + unit * length;
  if (unit == Vec2{} || !IsFinite(end) || end == origin) {
    return std::nullopt;
  }
  b2RayCastInput input;
  input.p1 = ToB2(origin);
  input.p2 = ToB2(end);
  input.maxFraction = 1.0f;
  RefreshQueryCaches();
  b2Fixture* hitFixture = nullptr;
  b2Vec2 hitNormal{0.0f, 0.0f};
  float hitFraction = 1.0f;
  if ((layerMask & movableLayers) == 0) {
    RaycastVisitor<b2DynamicTree> visitor{*staticTree, layerMask};
    staticTree->RayCast(&visitor, input);
    hitFixture = visitor.hitFixture;
    hitNormal = visitor.hitNormal;
    hitFraction = visitor.hitFraction;
  } else {
    const b2BroadPhase& broadPhase = world->GetContactManager().m_broadPhase;
    RaycastVisitor<b2BroadPhase> visitor{broadPhase, layerMask};
    broadPhase.RayCast(&visitor, input);
    hitFixture = visitor.hitFixture;
    hitNormal = visitor.hitNormal;
    hitFraction = visitor.hitFraction;
  }
  if (hitFixture == nullptr) {
    return std::nullopt;
  }
  RaycastHit hit;
  hit.point = origin + (end - origin) * hitFraction;
  hit.normal = FromB2(hitNormal);
  hit.distance = hitFraction * length;
  hit.shape = IdOfFixture(hitFixture);
  hit.userId = shapes[static_cast<size_t>(hit.shape.index)].userId;
  return hit;
}

}  // namespace engine::physics
