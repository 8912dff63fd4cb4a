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

void Rigidbody::AddImpulse(Vec2 impulse) { runtime().physics().world().ApplyLinearImpulse(body_, impulse); }

void Rigidbody::AddForce(Vec2 force) { runtime().physics().world().ApplyForce(body_, force); }

void Rigidbody::AddAngularImpulse(float impulse) { runtime().physics().world().ApplyAngularImpulse(body_, impulse); }

}  // namespace engine
