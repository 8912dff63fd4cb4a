#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

class Rigidbody;

// A shape on the entity's collision layer. It belongs to the nearest body on
// this entity or its ancestors; without one it gets a static body of its own
// that follows the entity. Triggers report contacts and never push.
class Collider : public Component {
 public:
  bool isTrigger = false;
  Vec2 offset;  // in the entity's local space
  float friction = 0.2f;
  float restitution = 0.0f;
  float density = 1.0f;

  // The body this collider's shapes are on, or nullptr.
  Rigidbody* AttachedRigidbody() const;

  // How a collider's own space maps into its body's: scale, then turn, then
  // move.
  struct ShapePlacement {
    Vec2 translation;
    float rotationDegrees = 0.0f;
    Vec2 scale{1.0f, 1.0f};
    Vec2 Apply(Vec2 local) const { return Rotate({local.x * scale.x, local.y * scale.y}, rotationDegrees) + translation; }
  };

  void OnEnable() override;
  void OnDisable() override;

 protected:
  // Adds this collider's shapes to `body`. `toBody` maps a point of the
  // entity's local space into the body's local space.
  virtual void AddShapes(physics::PhysicsWorld& world, physics::BodyId body, const ShapePlacement& toBody,
                         const physics::ShapeDef& def, std::vector<physics::ShapeId>& out) = 0;
  // Call after changing the geometry at run time.
  void MarkShapeDirty();

 private:
  friend class PhysicsScene;
  uint64_t id_ = 0;
  physics::BodyId ownBody_;       // a static body of its own, when no Rigidbody carries it
  physics::BodyId body_;          // where its shapes are now
  Rigidbody* bodyOwner_ = nullptr;  // valid while the body exists
  std::vector<physics::ShapeId> shapes_;
  ShapePlacement placement_;
  Vec2 ownBodyPosition_;
  float ownBodyRotationDegrees_ = 0.0f;
  bool dirty_ = true;
};

class CircleCollider : public Collider {
 public:
  float radius = 0.5f;

 protected:
  void AddShapes(physics::PhysicsWorld& world, physics::BodyId body, const ShapePlacement& toBody,
                 const physics::ShapeDef& def, std::vector<physics::ShapeId>& out) override;
};

class BoxCollider : public Collider {
 public:
  Vec2 size{1.0f, 1.0f};
  float angleDegrees = 0.0f;

 protected:
  void AddShapes(physics::PhysicsWorld& world, physics::BodyId body, const ShapePlacement& toBody,
                 const physics::ShapeDef& def, std::vector<physics::ShapeId>& out) override;
};

// A convex polygon of 3 to 8 points.
class PolygonCollider : public Collider {
 public:
  std::vector<Vec2> points;

 protected:
  void AddShapes(physics::PhysicsWorld& world, physics::BodyId body, const ShapePlacement& toBody,
                 const physics::ShapeDef& def, std::vector<physics::ShapeId>& out) override;
};

// A line through points, one-sided edges; closed into a loop when asked.
class ChainCollider : public Collider {
 public:
  std::vector<Vec2> points;
  bool closedLoop = false;

 protected:
  void AddShapes(physics::PhysicsWorld& world, physics::BodyId body, const ShapePlacement& toBody,
                 const physics::ShapeDef& def, std::vector<physics::ShapeId>& out) override;
};

}  // namespace engine
