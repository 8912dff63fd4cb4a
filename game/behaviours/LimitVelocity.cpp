/*
 * Start looks up the body once; Update shortens its velocity when it is over the limit.
 */
#include "game/behaviours/LimitVelocity.h"

#include "engine/Entity.h"
#include "engine/physics/Rigidbody.h"

namespace game {

void LimitVelocity::Start() { myRigidbody = entity().GetComponent<engine::Rigidbody>(); }

void LimitVelocity::Update() {
  engine::Rigidbody* body = myRigidbody.get();
  if (!body) return;
  const engine::Vec2 velocity = body->Velocity();
  const float length = velocity.Length();
  // Scaling keeps the direction: (6, 8) has length 10 and at a limit of 5 becomes (3, 4).
  if (length > maxVelocityMagnitude) body->SetVelocity(velocity * (maxVelocityMagnitude / length));
}

}  // namespace game
