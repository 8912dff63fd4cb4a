#pragma once

#include "engine/Component.h"
#include "engine/Routine.h"

namespace game {

// Freezes its scene for a moment when the scene starts.
class TimeManager : public engine::Component {
 public:
  // Real seconds, so the freeze lasts as long however long the frames take.
  static constexpr float kFreezeRealSeconds = 0.3f;

  // Time scale 0, a real-time wait of kFreezeRealSeconds, time scale 1.
  engine::Routine PauseShortly();

  void Start() override;
};

}  // namespace game
