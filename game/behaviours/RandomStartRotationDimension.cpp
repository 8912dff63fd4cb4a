/*
 * Draws one angle between the two limits in Start and replaces the entity's rotation with it.
 */
#include "game/behaviours/RandomStartRotationDimension.h"

#include "engine/Runtime.h"

namespace game {

void RandomStartRotationDimension::Start() {
  transform().SetRotationDegrees(runtime().random().Range(minZRotation, maxZRotation));
}

}  // namespace game
