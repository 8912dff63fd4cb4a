/*
 * Turns colliders into shapes in the physics world. Enabling a collider registers it with the
 * physics scene and disabling takes it out. Each kind's AddShapes maps its geometry through the
 * given placement into the body's space, adds one shape to that body and appends the id to `out`
 * only if it is valid. Geometry changed at run time is just flagged by MarkShapeDirty; nothing is
 * rebuilt there.
 */
#include "engine/physics/Collider.h"

#include <algorithm>
#include <cmath>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/physics/PhysicsScene.h"

namespace engine {

void Collider::OnEnable() { runtime().physics().Register(*this); }

void Collider::OnDisable() { runtime().physics().Unregister(*this); }

// The owner is a raw pointer that holds good only while the body exists, so the body's id is
// checked before it is handed out.
Rigidbody* Collider::AttachedRigidbody() const { return body_.IsValid() ? bodyOwner_ : nullptr; }

void Collider::MarkShapeDirty() {
  // Set even while the collider is disabled, so the change is not forgotten; the scene's shared
  // flag is raised only for an active one.
  dirty_ = true;
  if (IsActiveAndEnabled()) runtime().physics().anyDirty_ = true;
}

void CircleCollider::AddShapes(physics::PhysicsWorld& world, physics::BodyId body, const ShapePlacement& toBody,
                               const physics::ShapeDef& def, std::vector<physics::ShapeId>& out) {
  // A circle cannot become an ellipse, so the larger axis decides: scale (2, -3) turns radius 0.5
  // into 1.5. The absolute values keep a mirroring scale from giving a negative radius.
  const float scale = std::max(std::abs(toBody.scale.x), std::abs(toBody.scale.y));
  const physics::ShapeId id = world.AddCircle(body, toBody.Apply(offset), radius * scale, def);
  if (id.IsValid()) out.push_back(id);
}

void BoxCollider::AddShapes(physics::PhysicsWorld& world, physics::BodyId body, const ShapePlacement& toBody,
                            const physics::ShapeDef& def, std::vector<physics::ShapeId>& out) {
  const Vec2 half = size * 0.5f;
  const Vec2 corners[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  Vec2 vertices[4];
  // Each corner turns about the box's own centre before the offset moves it; in the other order
  // the box would swing round the entity's origin.
  for (int i = 0; i < 4; ++i) vertices[i] = toBody.Apply(offset + Rotate(corners[i], angleDegrees));
  const physics::ShapeId id = world.AddPolygon(body, vertices, def);
  if (id.IsValid()) out.push_back(id);
}

void PolygonCollider::AddShapes(physics::PhysicsWorld& world, physics::BodyId body, const ShapePlacement& toBody,
                                const physics::ShapeDef& def, std::vector<physics::ShapeId>& out) {
  std::vector<Vec2> vertices;
  vertices.reserve(points.size());
  for (Vec2 p : points) vertices.push_back(toBody.Apply(offset + p));
  const physics::ShapeId id = world.AddPolygon(body, vertices, def);
  // An invalid id means the world refused the points. The collider then adds nothing to `out`, and
  // the log names its entity.
  if (id.IsValid()) {
    out.push_back(id);
  } else {
    runtime().log().Error("polygon collider on \"" + entity().name + "\" is not a convex shape of 3 to 8 points; ignored");
  }
}

void ChainCollider::AddShapes(physics::PhysicsWorld& world, physics::BodyId body, const ShapePlacement& toBody,
                              const physics::ShapeDef& def, std::vector<physics::ShapeId>& out) {
  std::vector<Vec2> vertices;
  vertices.reserve(points.size());
  for (Vec2 p : points) vertices.push_back(toBody.Apply(offset + p));
  // A mirroring scale reverses the winding; keep the solid side where it was.
  if (toBody.scale.x * toBody.scale.y < 0.0f) std::reverse(vertices.begin(), vertices.end());
  // The order of the points decides the solid side of these one-sided edges. Scale (-1, 1) has
  // reversed them above, while (-1, -1) amounts to a half turn, has a positive product and leaves
  // them as they were.
  const physics::ShapeId id = world.AddChain(body, vertices, closedLoop, def);
  if (id.IsValid()) {
    out.push_back(id);
  } else {
    runtime().log().Error("chain collider on \"" + entity().name + "\" has too few or repeated points; ignored");
  }
}

}  // namespace engine
