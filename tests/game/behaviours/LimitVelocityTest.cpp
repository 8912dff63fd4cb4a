/*
 * Checks that a body moving too fast is slowed to a maximum speed without changing direction,
 * while slower movement passes unchanged. Gravity is off, so velocity changes come from the
 * limiter.
 */
#include "game/behaviours/LimitVelocity.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/behaviours/BehaviourScene.h"

namespace game {
namespace {

TEST(LimitVelocity, CapsTheSpeedOnceAFrameKeepingTheDirection) {
  BehaviourScene s;
  engine::Rigidbody* body = nullptr;
  LimitVelocity* limit = nullptr;
  {
    engine::Runtime::CreationBatch batch(s.runtime);  // so the body wakes weightless
    engine::Entity& ball = s.Make("ball");
    body = &ball.AddComponent<engine::Rigidbody>();
    body->gravityScale = 0.0f;
    ball.AddComponent<engine::CircleCollider>();
    limit = &ball.AddComponent<LimitVelocity>();
  }
  s.Frames(1);
  // The length of (6, 8) is 10; a cap of 5 halves both parts to (3, 4).
  body->SetVelocity({6.0f, 8.0f});
  s.Frames(1);
  EXPECT_NEAR(body->Velocity().x, 3.0f, 1e-3f);
  EXPECT_NEAR(body->Velocity().y, 4.0f, 1e-3f);
  // This length is about 2.24, under the cap.
  body->SetVelocity({1.0f, -2.0f});
  s.Frames(1);
  EXPECT_NEAR(body->Velocity().x, 1.0f, 1e-3f) << "below the cap it is left alone";
  EXPECT_NEAR(body->Velocity().y, -2.0f, 1e-3f);
  EXPECT_EQ(limit->myRigidbody.get(), body);
}

}  // namespace
}  // namespace game
