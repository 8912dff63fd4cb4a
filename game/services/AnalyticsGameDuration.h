#pragma once

#include <chrono>

#include "engine/Component.h"

namespace game {

// Reports "GameEnded" with the match's length when the match controller
// ends the match. The level binds StartTime to the moment the match starts
// running.
class AnalyticsGameDuration : public engine::Component {
 public:
  // The local date and time of StartTime; the zero date until then.
  std::chrono::system_clock::time_point startTime{};

  void StartTime();
  // Sends "GameEnded": the scene's name, "GameDuration" in seconds since
  // StartTime, rounded to a whole number (since the level was built when
  // StartTime never ran), and the match settings.
  void EndTime();

  void Awake() override;

 private:
  // The runtime's real time at StartTime: a length measured on it follows
  // the frames the game really ran, immune to clock changes, and a
  // hand-stepped match measures the time it was stepped.
  double startRealSeconds_ = 0.0;
};

}  // namespace game
