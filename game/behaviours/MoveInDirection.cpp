/*
 * Moves the entity by speed plus boost each frame, then lets the boost decay linearly.
 */
#include "game/behaviours/MoveInDirection.h"

#include <algorithm>

#include "engine/Runtime.h"

namespace game {

void MoveInDirection::Update() {
  const float dt = runtime().time().DeltaTime();
  const float step = (speed + temporarySpeedBoost) * dt;
  transform().TranslateLocalAxes(direction.xy() * step);
  transform().localPosition.z += direction.z * step;
  // Reduced after the move, so this frame used the full boost; 3 at a reduction of 2 lasts 1.5
  // seconds.
  if (temporarySpeedBoost > 0.0f) temporarySpeedBoost = std::max(temporarySpeedBoost - dt * speedBoostReduction, 0.0f);
}

}  // namespace game
