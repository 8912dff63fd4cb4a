#pragma once

#include "engine/Component.h"

namespace game {

// The menu's play button: a match on a random allowed arena.
class StartRandomGameButton : public engine::Component {
 public:
  // Bound to the button's press.
  void StartRandomNow();
};

}  // namespace game
