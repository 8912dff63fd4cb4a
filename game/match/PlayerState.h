#pragma once

#include "engine/Component.h"

namespace game {

// A marker the character template may carry; it holds no data and nothing
// reads it.
class PlayerState : public engine::Component {};

}  // namespace game
