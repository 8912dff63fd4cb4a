/*
 * Update places the entity at a fresh random offset while shakeTime runs down, and otherwise pins
 * it to the origin.
 */
#include "game/behaviours/ScreenShaker.h"

#include "engine/Runtime.h"

namespace game {

namespace {

// A point drawn evenly from the ball of radius 1.
engine::Vec3 InsideUnitBall(engine::Random& random) {
  // Points of the cube outside the ball are thrown away and drawn again, which keeps the spread
  // even; about half are kept.
  while (true) {
    // Braces fix the order of the draws as x, y, z.
    const engine::Vec3 p{random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f), random.Range(-1.0f, 1.0f)};
    if (p.x * p.x + p.y * p.y + p.z * p.z <= 1.0f) return p;
  }
}

}  // namespace

void ScreenShaker::Start() { transform().SetPosition({0.0f, 0.0f, 0.0f}); }

void ScreenShaker::Update() {
  if (shakeTime > 0.0f) {
    transform().localPosition = InsideUnitBall(runtime().random()) * shakeAmount;
    shakeTime -= runtime().time().DeltaTime() * decreaseFactor;
  } else {
    shakeTime = 0.0f;
    transform().SetPosition({0.0f, 0.0f, 0.0f});
  }
}

}  // namespace game
