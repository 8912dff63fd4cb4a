#pragma once

#include "services/system/SystemServices.h"

namespace engine {
class Runtime;
}

namespace game {

// The platform the system services report, else the one the game was built for.
services::Platform CurrentPlatform(const engine::Runtime& runtime);

}  // namespace game
