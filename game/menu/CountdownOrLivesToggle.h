#pragma once

#include "engine/Component.h"

namespace game {

// The menu's play-mode control. The play-mode enumeration lives here and is
// shared by the whole game; it is stored by name ("Countdown", "Lives").
class CountdownOrLivesToggle : public engine::Component {
 public:
  enum class PlayModeSelection { Countdown = 0, Lives = 1 };
};

using PlayModeSelection = CountdownOrLivesToggle::PlayModeSelection;

}  // namespace game
