/*
 * Hands the shake to the first camera found, once, in Start; without a camera nothing happens.
 */
#include "game/behaviours/ShakeCameraOnStart.h"

#include "engine/Runtime.h"
#include "engine/render/Camera.h"

namespace game {

void ShakeCameraOnStart::Start() {
  if (engine::Camera* camera = runtime().FindFirst<engine::Camera>()) camera->Shake(amplitudeUnits, seconds);
}

}  // namespace game
