/*
 * Sets a random whole-degree rotation once, replacing the one the entity had.
 */
#include "game/behaviours/RandomStartRotation.h"

#include "engine/Runtime.h"

namespace game {

void RandomStartRotation::Start() {
  transform().SetRotationDegrees(static_cast<float>(runtime().random().Range(0, 360)));
}

}  // namespace game
