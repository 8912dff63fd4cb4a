#include "game/services/AnalyticsGameDuration.h"

#include <cmath>
#include <string>

#include "engine/Runtime.h"
#include "game/match/PlayerCountManager.h"
#include "services/analytics/Analytics.h"

namespace game {

void AnalyticsGameDuration::Awake() { startRealSeconds_ = runtime().time().RealTime(); }

void AnalyticsGameDuration::StartTime() {
  startTime = std::chrono::system_clock::now();
  startRealSeconds_ = runtime().time().RealTime();
}

void AnalyticsGameDuration::EndTime() {
  engine::Runtime& rt = runtime();
  // Whole seconds of the match, not the seconds within its last minute.
  const double elapsed = rt.time().RealTime() - startRealSeconds_;
  // To the nearest second: the clock of a 60 s match may run out a frame
  // early, and that match lasted 60 s, not 59.
  const int seconds = static_cast<int>(std::lround(std::max(0.0, elapsed)));
  rt.log().Info(std::to_string(seconds));
  const PlayerCountManager* settings = PlayerCountManager::instance.get();
  services::AnalyticsValues values{{"LevelName", rt.ActiveSceneName()}, {"GameDuration", seconds}};
  if (settings) {
    values.push_back({"PlayerCount", settings->playerCount});
    values.push_back({"BotsAllowed", settings->botEnabled});
    values.push_back({"BotCount", settings->minPlayersBotFillCount});
  }
  services::SendCustomEvent(rt, "GameEnded", values);
}

}  // namespace game
