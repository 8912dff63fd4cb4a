#include "game/behaviours/RotateAround.h"

#include <cmath>

#include "engine/Entity.h"

namespace game {

void RotateAround::Update() {
  // Kept within one turn, so a part spinning for hours stays precise.
  transform().localRotationDegrees = std::remainder(transform().localRotationDegrees + direction.z * speed, 360.0f);
}

}  // namespace game
