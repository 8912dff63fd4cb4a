/*
 * Start stores the world angle once; Update reapplies it each frame over whatever turned the
 * entity.
 */
#include "game/behaviours/KeepZRotation.h"

#include "engine/Entity.h"

namespace game {

void KeepZRotation::Start() { initialZRotation = transform().RotationDegrees(); }

void KeepZRotation::Update() { transform().SetRotationDegrees(initialZRotation); }

}  // namespace game
