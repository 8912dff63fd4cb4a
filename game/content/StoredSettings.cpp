#include "game/content/StoredSettings.h"

#include <string>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "game/match/PlayerCountManager.h"

namespace game::content {

namespace {

constexpr float kMatchLengths[] = {30.0f, 60.0f, 90.0f, 120.0f, 180.0f};

// The stored int, when the store has the key and it lies in [lo, hi].
bool ReadInt(const engine::PreferenceStore& store, engine::Log& log, const char* key, int lo, int hi, int* out) {
  if (!store.HasKey(key)) return false;
  const int v = store.GetInt(key, lo);
  if (v < lo || v > hi) {
    log.Error(std::string("the saved \"") + key + "\" of " + std::to_string(v) + " is out of range; the default is used");
    return false;
  }
  *out = v;
  return true;
}

}  // namespace

std::span<const float> MatchLengthsSeconds() { return kMatchLengths; }

void ApplyStoredSettings(const engine::PreferenceStore& store, PlayerCountManager& settings, engine::Log& log) {
  int v = 0;
  if (ReadInt(store, log, "PlayerCount", 1, kMaxSeats, &v)) settings.playerCount = v;
  if (ReadInt(store, log, "BotsEnabled", 0, 1, &v)) settings.botEnabled = v == 1;
  if (ReadInt(store, log, "BotCount", 1, kMaxSeats, &v)) settings.minPlayersBotFillCount = v;
  if (store.HasKey("PlayModeCL")) {
    const std::string mode = store.GetString("PlayModeCL", "Countdown");
    if (mode == "Countdown") {
      settings.selectedPlayMode = PlayModeSelection::Countdown;
    } else if (mode == "Lives") {
      settings.selectedPlayMode = PlayModeSelection::Lives;
    } else {
      log.Error("the saved \"PlayModeCL\" \"" + mode + "\" is no play mode; the default is used");
    }
  }
  if (ReadInt(store, log, "GameTimer", 0, static_cast<int>(std::size(kMatchLengths)) - 1, &v)) {
    settings.timeForGame = kMatchLengths[v];
  }
  if (ReadInt(store, log, "PlayerLivesMax", 1, 99, &v)) settings.playerLives = v;
  if (ReadInt(store, log, "TeamMode", 0, 1, &v)) settings.isTeamGame = v == 1;
  if (ReadInt(store, log, "ShieldAllowed", 0, 1, &v)) settings.allowShields = v == 1;
  if (ReadInt(store, log, "CrystalsAllowed", 0, 1, &v)) settings.allCrystals = v == 1;
}

}  // namespace game::content
