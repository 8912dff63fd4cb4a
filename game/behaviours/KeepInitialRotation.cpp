/*
 * Start records the world rotation and Update writes it back every frame, undoing turns made in
 * between.
 */
#include "game/behaviours/KeepInitialRotation.h"

#include "engine/Entity.h"

namespace game {

void KeepInitialRotation::Start() { initialRotation = transform().RotationDegrees(); }

void KeepInitialRotation::Update() { transform().SetRotationDegrees(initialRotation); }

}  // namespace game
