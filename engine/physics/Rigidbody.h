#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// A body in the physics world. Colliders on this entity and on descendants
// without a body of their own are its shapes.
//
// With `followTransform` the body goes wherever the transform is put before
// every step, with no velocity of its own; the step only pushes its solid
// shapes out of other solid shapes, and the transform takes that correction.
// That is how characters move by direct position changes, are kept out of
// walls, and still take part in trigger contacts. Such a body is dynamic (two
// kinematic bodies never meet in the physics engine), without gravity, never
// sleeps, and keeps the rotation its transform gives it.
class Rigidbody : public Component {
 public:
  physics::BodyType bodyType = physics::BodyType::Dynamic;
  float gravityScale = 1.0f;
  bool fixedRotation = false;
  bool followTransform = false;

  Vec2 Velocity() const;
  void SetVelocity(Vec2 velocityUnitsPerSecond);
  float AngularVelocityDegrees() const;
  void SetAngularVelocityDegrees(float degreesPerSecond);
  void AddImpulse(Vec2 impulse);
  void AddForce(Vec2 force);
  void AddAngularImpulse(float impulse);

  physics::BodyId Body() const { return body_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsScene;
  physics::BodyId body_;
  Vec2 syncedPosition_;
  float syncedRotationDegrees_ = 0.0f;
};

}  // namespace engine
