#pragma once

#include "engine/Component.h"

namespace game {

// The calm clock of a countdown match ("1:00", "0:45") on the text label of
// its entity, until the last ten seconds, when the match controller's own
// large label takes over; empty in lives mode and after the end.
class MatchClockText : public engine::Component {
 public:
  float handOverSeconds = 10.0f;

  void Update() override;
};

}  // namespace game
