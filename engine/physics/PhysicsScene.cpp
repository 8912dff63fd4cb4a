/*
 * Mirrors entities into the physics world and carries the results back. Registered bodies and
 * colliders sit in plain pointer lists, and a collider's shapes are built lazily: changes set its
 * dirty flag plus the shared anyDirty_, and the next flush rebuilds what is marked. A step pushes
 * transforms into the world, re-places colliders, advances the simulation and writes the moved
 * bodies back. Trigger contacts wait in the world until its next step clears them, so they have to
 * be delivered between two steps. Hits and contacts name colliders by numeric id, which is looked
 * up again on arrival.
 */
#include "engine/physics/PhysicsScene.h"

#include <algorithm>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// World scale of an entity, multiplied down the chain (rotations between
// non-uniformly scaled parents are not composed; the game has none).
Vec2 WorldScale(const Entity& from) {
  Vec2 scale{1.0f, 1.0f};
  // Signs multiply too, so mirroring survives: a local x scale of -2 under a parent scaled 3 gives
  // -6.
  for (const Entity* e = &from; e; e = e->transform().Parent()) {
    scale.x *= e->transform().localScale.x;
    scale.y *= e->transform().localScale.y;
  }
  return scale;
}

// Where a collider's shapes sit in the space of the body they belong to:
// bodies carry no scale, so the whole world scale goes into the shapes.
Collider::ShapePlacement PlacementOnBody(const Entity& collider, const Entity& body) {
  const Transform& bt = body.transform();
  const Transform& ct = collider.transform();
  Collider::ShapePlacement placement;
  // The world offset is turned back by the body's own angle. With the body at (10, 0) turned 90
  // degrees and the collider at (10, 2), the offset (0, 2) becomes (2, 0) in body space.
  placement.translation = Rotate(ct.Position().xy() - bt.Position().xy(), -bt.RotationDegrees());
  placement.rotationDegrees = ct.RotationDegrees() - bt.RotationDegrees();
  placement.scale = WorldScale(collider);
  return placement;
}

}  // namespace

PhysicsScene::PhysicsScene(Runtime& runtime)
    : runtime_(runtime), world_(std::make_unique<physics::PhysicsWorld>(Vec2{0.0f, -9.81f})) {}

PhysicsScene::~PhysicsScene() = default;

void PhysicsScene::Register(Collider& collider) {
  // Zero means no id yet. A collider that registers again keeps its old id, and the counter never
  // hands one out twice.
  if (collider.id_ == 0) collider.id_ = ++lastColliderId_;
  colliders_.push_back(&collider);
  byId_[collider.id_] = &collider;
  collider.dirty_ = true;
  anyDirty_ = true;
}

void PhysicsScene::Unregister(Collider& collider) {
  RemoveShapes(collider);
  if (collider.ownBody_.IsValid()) world_->DestroyBody(collider.ownBody_);
  collider.ownBody_ = {};
  std::erase(colliders_, &collider);
  byId_.erase(collider.id_);
}

void PhysicsScene::Register(Rigidbody& body) {
  const Transform& t = body.entity().transform();
  body.body_ = world_->CreateBody(body.bodyType, t.Position().xy(), t.RotationDegrees());
  // Recording the starting pose keeps the first SyncBodiesToWorld from teleporting a body that has
  // not moved.
  body.syncedPosition_ = t.Position().xy();
  body.syncedRotationDegrees_ = t.RotationDegrees();
  world_->SetFixedRotation(body.body_, body.fixedRotation || body.followTransform);
  if (body.followTransform) {
    world_->SetGravityScale(body.body_, 0.0f);
    world_->SetSleepingAllowed(body.body_, false);
  } else {
    world_->SetGravityScale(body.body_, body.gravityScale);
  }
  bodies_.push_back(&body);
  // Colliders at or below this entity may hang on a static body of their own or on a body further
  // up; the rebuild moves them to the nearest one.
  MarkSubtreeDirty(body.entity());
}

void PhysicsScene::Unregister(Rigidbody& body) {
  std::erase(bodies_, &body);
  for (Collider* c : colliders_) {
    if (c->bodyOwner_ == &body) {
      c->shapes_.clear();  // they go with the body
      c->body_ = {};
      c->bodyOwner_ = nullptr;
      // The next flush finds these colliders another body further up, or gives them a static one
      // of their own.
      c->dirty_ = true;
      anyDirty_ = true;
    }
  }
  world_->DestroyBody(body.body_);
  body.body_ = {};
}

void PhysicsScene::MarkSubtreeDirty(Entity& root) {
  for (Collider* c : colliders_) {
    for (const Entity* e = &c->entity(); e; e = e->transform().Parent()) {
      if (e == &root) {
        c->dirty_ = true;
        anyDirty_ = true;
        break;
      }
    }
  }
}

void PhysicsScene::OnLayerChanged(Entity& entity) {
  for (Collider* c : colliders_) {
    if (&c->entity() != &entity) continue;
    for (physics::ShapeId shape : c->shapes_) world_->SetShapeLayer(shape, entity.Layer());
  }
}

// Leaves ownBody_ alone, so Rebuild can reuse the static body and only Unregister or a change of
// owner destroys it.
void PhysicsScene::RemoveShapes(Collider& collider) {
  for (physics::ShapeId shape : collider.shapes_) world_->RemoveShape(shape);
  collider.shapes_.clear();
  collider.body_ = {};
  collider.bodyOwner_ = nullptr;
}

void PhysicsScene::Rebuild(Collider& c) {
  RemoveShapes(c);
  Entity& e = c.entity();
  Rigidbody* rb = nullptr;
  for (Entity* a = &e; a; a = a->transform().Parent()) {
    for (Rigidbody* candidate : a->GetComponents<Rigidbody>()) {
      // A Rigidbody that has no live body is passed over, and the search goes on towards the root.
      if (candidate->body_.IsValid()) {
        rb = candidate;
        break;
      }
    }
    if (rb) break;
  }
  Collider::ShapePlacement placement;
  physics::BodyId body;
  if (rb) {
    if (c.ownBody_.IsValid()) {
      world_->DestroyBody(c.ownBody_);
      c.ownBody_ = {};
    }
    placement = PlacementOnBody(e, rb->entity());
    body = rb->body_;
    c.bodyOwner_ = rb;
  } else {
    const Transform& ct = e.transform();
    if (!c.ownBody_.IsValid()) {
      c.ownBody_ = world_->CreateBody(physics::BodyType::Static, ct.Position().xy(), ct.RotationDegrees());
    } else {
      world_->SetTransform(c.ownBody_, ct.Position().xy(), ct.RotationDegrees());
    }
    c.ownBodyPosition_ = ct.Position().xy();
    c.ownBodyRotationDegrees_ = ct.RotationDegrees();
    // The static body itself takes the position and rotation, so only the scale is left for the
    // shapes.
    placement.scale = WorldScale(e);
    body = c.ownBody_;
  }
  physics::ShapeDef def;
  def.layer = e.Layer();
  def.isTrigger = c.isTrigger;
  def.userId = c.id_;
  def.friction = c.friction;
  def.restitution = c.restitution;
  def.density = c.density;
  c.placement_ = placement;
  c.body_ = body;
  c.AddShapes(*world_, body, placement, def, c.shapes_);
  c.dirty_ = false;
}

void PhysicsScene::SyncPlacements() {
  // Child colliders follow their body's entity; re-place them when their
  // offset, turn or mirroring relative to the body changed.
  for (Collider* c : colliders_) {
    if (c->dirty_) continue;
    if (c->bodyOwner_) {
      // With no parent, local scale equals world scale, and a collider on the body's own entity
      // has no offset or turn, so comparing the scale is enough.
      if (&c->bodyOwner_->entity() == &c->entity() && c->entity().transform().localScale.x == c->placement_.scale.x &&
          c->entity().transform().localScale.y == c->placement_.scale.y && !c->entity().transform().Parent()) {
        continue;  // the common case: the collider sits on the body's own root entity
      }
      const Collider::ShapePlacement now = PlacementOnBody(c->entity(), c->bodyOwner_->entity());
      const Vec2 d = now.translation - c->placement_.translation;
      // The offset is recomputed from world positions, so it carries float noise; the squared
      // limit 1e-10 tolerates a drift of 1e-5 units before shapes are rebuilt.
      if (d.LengthSquared() > 1e-10f || std::abs(now.rotationDegrees - c->placement_.rotationDegrees) > 1e-4f ||
          !(now.scale == c->placement_.scale)) {
        c->dirty_ = true;
      }
    } else if (c->ownBody_.IsValid()) {
      const Transform& ct = c->entity().transform();
      if (!(WorldScale(c->entity()) == c->placement_.scale)) {
        c->dirty_ = true;
      } else if (!(ct.Position().xy() == c->ownBodyPosition_) || ct.RotationDegrees() != c->ownBodyRotationDegrees_) {
        // A plain move keeps the shapes and shifts only the body. It is skipped when nothing
        // changed, because SetTransform also makes the world rebuild its static query tree.
        c->ownBodyPosition_ = ct.Position().xy();
        c->ownBodyRotationDegrees_ = ct.RotationDegrees();
        world_->SetTransform(c->ownBody_, c->ownBodyPosition_, c->ownBodyRotationDegrees_);
      }
    }
    anyDirty_ = anyDirty_ || c->dirty_;
  }
  FlushNewShapes();
}

void PhysicsScene::FlushNewShapes() {
  if (!anyDirty_) return;
  // Cleared before the loop, so a mark set during a rebuild is kept for the next flush.
  anyDirty_ = false;
  for (size_t i = 0; i < colliders_.size(); ++i) {
    if (colliders_[i]->dirty_) Rebuild(*colliders_[i]);
  }
}

void PhysicsScene::SyncBodiesToWorld() {
  for (Rigidbody* rb : bodies_) {
    const Transform& t = rb->entity().transform();
    const Vec2 position = t.Position().xy();
    const float rotation = t.RotationDegrees();
    if (rb->followTransform) {
      // Only the transform moves these bodies; the step may push them out
      // of solid shapes, nothing else.
      world_->SetLinearVelocity(rb->body_, {0.0f, 0.0f});
      world_->SetAngularVelocityDegrees(rb->body_, 0.0f);
    }
    // SetTransform wakes the body, so calling it for unmoved ones would keep them from ever
    // sleeping.
    if (position == rb->syncedPosition_ && rotation == rb->syncedRotationDegrees_) continue;
    world_->SetTransform(rb->body_, position, rotation);
    rb->syncedPosition_ = position;
    rb->syncedRotationDegrees_ = rotation;
  }
}

void PhysicsScene::SyncBodiesFromWorld() {
  for (Rigidbody* rb : bodies_) {
    if (rb->bodyType == physics::BodyType::Static) continue;
    if (!world_->IsAwake(rb->body_)) continue;
    Transform& t = rb->entity().transform();
    const Vec2 position = world_->Position(rb->body_);
    if (rb->followTransform) {
      // The solver may have pushed the body out of a wall; rotation stays
      // the transform's.
      if (!(position == rb->syncedPosition_)) t.SetPosition({position, t.Position().z});
      // Read back from the transform instead of taken from the world: a child's position may round
      // on its way through local space, and the next step would mistake that for a move.
      rb->syncedPosition_ = t.Position().xy();
      continue;
    }
    const float rotation = world_->AngleDegrees(rb->body_);
    t.SetPosition({position, t.Position().z});
    if (!rb->fixedRotation) t.SetRotationDegrees(rotation);
    rb->syncedPosition_ = t.Position().xy();
    rb->syncedRotationDegrees_ = t.RotationDegrees();
  }
}

void PhysicsScene::Step(float dtSeconds) {
  SyncBodiesToWorld();
  SyncPlacements();
  if (beforeWorldStep) beforeWorldStep();
  world_->Step(dtSeconds);
  SyncBodiesFromWorld();
}

Collider* PhysicsScene::Find(uint64_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

void PhysicsScene::DeliverTriggerContacts() {
  auto contacts = world_->BeganTriggerContacts();
  if (contacts.empty()) return;
  // A handler may add or remove colliders; work from a copy of the list.
  deliveryScratch_.assign(contacts.begin(), contacts.end());
  for (const physics::ContactBegin& contact : deliveryScratch_) {
    // A collider unregistered since the step is no longer found, and its contact is dropped.
    Ref<Collider> a = Find(contact.userIdA);
    Ref<Collider> b = Find(contact.userIdB);
    if (!a || !b) continue;
    auto deliver = [](Ref<Collider>& self, Ref<Collider>& other) {
      if (!self || !other) return;
      Entity& entity = self->entity();
      // Indexing and rereading the size allow for a handler that adds or removes components, which
      // would invalidate iterators.
      for (size_t i = 0; i < entity.Components().size(); ++i) {
        Component* c = entity.Components()[i].get();
        if (!self || !other || !entity.ActiveInHierarchy()) return;
        if (c->IsActiveAndEnabled()) c->OnTriggerEnter(*other.get());
      }
    };
    deliver(a, b);
    deliver(b, a);
  }
}

bool PhysicsScene::OverlapCircle(Vec2 center, float radius, physics::LayerMask layerMask) {
  // Builds pending shapes only; a transform moved since the last step is not seen until
  // SyncPlacements runs in the next one.
  FlushNewShapes();
  if (onOverlapQuery) onOverlapQuery(center, radius, layerMask);
  return world_->OverlapCircle(center, radius, layerMask);
}

std::optional<ColliderHit> PhysicsScene::Raycast(Vec2 origin, Vec2 direction, float length, physics::LayerMask layerMask) {
  FlushNewShapes();
  if (onRaycastQuery) onRaycastQuery(origin, direction, length, layerMask);
  auto hit = world_->Raycast(origin, direction, length, layerMask);
  if (!hit) return std::nullopt;
  // The collider is null when the shape's user id belongs to no registered collider.
  return ColliderHit{hit->point, hit->normal, hit->distance, Find(hit->userId)};
}

}  // namespace engine
