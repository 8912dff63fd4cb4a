#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Runtime;
class Entity;
class Collider;
class Rigidbody;

struct ColliderHit {
  Vec2 point;
  Vec2 normal;
  float distance = 0.0f;
  Collider* collider = nullptr;  // valid until the collider is destroyed
};

// The runtime's bridge between entities and the physics world: keeps bodies
// and shapes in step with transforms and layers, runs the fixed step and
// hands trigger contacts to the entities after it.
class PhysicsScene {
 public:
  explicit PhysicsScene(Runtime& runtime);
  ~PhysicsScene();

  physics::PhysicsWorld& world() { return *world_; }
  void SetLayersCollide(int layerA, int layerB, bool collide) { world_->SetLayersCollide(layerA, layerB, collide); }

  // Queries see every collider created so far, triggers excluded.
  bool OverlapCircle(Vec2 center, float radius, physics::LayerMask layerMask);
  std::optional<ColliderHit> Raycast(Vec2 origin, Vec2 direction, float length, physics::LayerMask layerMask);

  void Step(float dtSeconds);
  void DeliverTriggerContacts();

  // Tools that trace or replay the physics: called in every step once the
  // bodies have their new transforms, right before the world steps; and for
  // every query, with what it asked.
  std::function<void()> beforeWorldStep;
  std::function<void(Vec2 center, float radius, physics::LayerMask layerMask)> onOverlapQuery;
  std::function<void(Vec2 origin, Vec2 direction, float length, physics::LayerMask layerMask)> onRaycastQuery;

 private:
  friend class Collider;
  friend class Rigidbody;
  friend class Entity;

  void Register(Collider& collider);
  void Unregister(Collider& collider);
  void Register(Rigidbody& body);
  void Unregister(Rigidbody& body);
  void OnLayerChanged(Entity& entity);
  void MarkSubtreeDirty(Entity& root);

  // Builds the shapes of new or changed colliders (cheap when there are none).
  void FlushNewShapes();
  // Re-places colliders whose entity moved, turned or mirrored; once a step.
  void SyncPlacements();
  void Rebuild(Collider& collider);
  void RemoveShapes(Collider& collider);
  void SyncBodiesToWorld();
  void SyncBodiesFromWorld();
  Collider* Find(uint64_t id) const;

  Runtime& runtime_;
  std::unique_ptr<physics::PhysicsWorld> world_;
  std::vector<Collider*> colliders_;   // registered: enabled and active
  std::vector<Rigidbody*> bodies_;     // registered: enabled and active
  std::unordered_map<uint64_t, Collider*> byId_;
  uint64_t lastColliderId_ = 0;
  bool anyDirty_ = false;
  std::vector<physics::ContactBegin> deliveryScratch_;
};

}  // namespace engine
