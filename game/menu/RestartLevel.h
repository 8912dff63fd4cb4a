#pragma once

#include "engine/Component.h"

namespace game {

// Plays the running scene again from its start.
class RestartLevel : public engine::Component {
 public:
  // Bound to a button's press; the scene loads again at the end of the frame.
  void RestartNow();
};

}  // namespace game
