#pragma once

#include <string>

#include "engine/Component.h"

namespace game {

// Ticks through the last seconds of a match against the clock: one sound
// each time the match controller's clock shows a new whole second from
// `ticksFrom` down to 1, a sharper one for the last `lastTicksFrom`. The
// sounds are templates instanced at each tick.
class CountdownTicks : public engine::Component {
 public:
  std::string tickSoundTemplate;
  std::string lastTickSoundTemplate;  // empty: the normal tick
  int ticksFrom = 10;                 // seconds
  int lastTicksFrom = 3;              // seconds

  void Update() override;

 private:
  int shownSeconds_ = 0;  // the whole second the clock showed last frame
  bool seen_ = false;     // whether shownSeconds_ holds anything yet
};

}  // namespace game
