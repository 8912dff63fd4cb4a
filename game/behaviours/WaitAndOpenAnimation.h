#pragma once

#include "engine/Component.h"

namespace game {

// A marker that scenes may carry on a panel; it has no fields and does
// nothing (panels open through AnimationManager).
class WaitAndOpenAnimation : public engine::Component {};

}  // namespace game
