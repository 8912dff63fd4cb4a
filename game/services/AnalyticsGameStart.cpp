/*
 * Gathers the match settings and sound volumes into one analytics event, read at the moment of the
 * call, so the settings must be final by then.
 */
#include "game/services/AnalyticsGameStart.h"

#include "engine/Runtime.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "game/match/PlayerCountManager.h"
#include "services/analytics/Analytics.h"

namespace game {

void AnalyticsGameStart::ReportPlayerCount() {
  const PlayerCountManager* settings = PlayerCountManager::instance.get();
  // Without settings there are no player or bot counts to report, so the whole event is dropped.
  if (!settings) return;
  const engine::AudioMixer& mixer = myMixer ? *myMixer : runtime().audio().mixer();
  services::SendCustomEvent(runtime(), "GameStarted",
                            {{"LevelName", runtime().ActiveSceneName()},
                             {"PlayerCount", settings->playerCount},
                             {"BotsAllowed", settings->botEnabled},
                             {"BotCount", settings->minPlayersBotFillCount},
                             {"MusicVolume", mixer.GetFloat("MusicVolume").value_or(0.0f)},
                             {"SoundVolume", mixer.GetFloat("EffectsVolume").value_or(0.0f)}});
}

}  // namespace game
