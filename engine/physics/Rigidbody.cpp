#include "engine/physics/Rigidbody.h"

#include "engine/Runtime.h"
#include "engine/physics/PhysicsScene.h"

namespace engine {

void Rigidbody::OnEnable() { runtime().physics().Register(*this); }

void Rigidbody::OnDisable() { runtime().physics().Unregister(*this); }

Vec2 Rigidbody::Velocity() const { return runtime().physics().world().LinearVelocity(body_); }

void Rigidbody::SetVelocity(Vec2 velocityUnitsPerSecond) {
  runtime().physics().world().SetLinearVelocity(body_, velocityUnitsPerSecond);
}

float Rigidbody::AngularVelocityDegrees() const { return runtime().physics().world().AngularVelocityDegrees(body_); }

void Rigidbody::SetAngularVelocityDegrees(float degreesPerSecond) {
  runtime().physics().world().SetAngularVelocityDegrees(body_, degreesPerSecond);
}

// Shapes made this frame are built at the next step; an impulse before that
// would meet a body without its mass (Box2D then takes 1).
void Rigidbody::AddImpulse(Vec2 impulse) {
  runtime().physics().FlushNewShapes();
  runtime().physics().world().ApplyLinearImpulse(body_, impulse);
}

void Rigidbody::AddForce(Vec2 force) {
  runtime().physics().FlushNewShapes();
  runtime().physics().world().ApplyForce(body_, force);
}

void Rigidbody::AddAngularImpulse(float impulse) {
  runtime().physics().FlushNewShapes();
  runtime().physics().world().ApplyAngularImpulse(body_, impulse);
}

}  // namespace engine
