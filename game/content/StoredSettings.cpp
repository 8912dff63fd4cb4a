/*
 * Copies the saved menu choices into the match settings, key by key, and holds the tables that tie
 * a time slider position to a length and a text. Each number passes through a range given at the
 * call, and the fallback handed to the reader is clamped to that range first, so a registry value
 * outside it cannot come back out.
 */
#include "game/content/StoredSettings.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/Log.h"
#include "engine/Preferences.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/CountdownOrLivesToggle.h"
#include "game/menu/SavedChoice.h"

namespace game::content {

namespace {

constexpr float kMatchLengths[] = {30.0f, 60.0f, 90.0f, 120.0f, 180.0f};
constexpr const char* kMatchTexts[] = {"30 second match", "1 minute match", "1.5 minute match", "2 minute match", "3 minute match"};
// Both tables are indexed by the same slider position, so a length added without its text stops
// the build.
static_assert(std::size(kMatchLengths) == std::size(kMatchTexts));

}  // namespace

std::span<const float> MatchLengthsSeconds() { return kMatchLengths; }
std::span<const char* const> MatchLengthTexts() { return kMatchTexts; }

void ApplyStoredSettings(const engine::PreferenceStore& store, PlayerCountManager& settings, engine::Log& log) {
  // Only what the store holds: the readers answer the registry's own value
  // for an absent key.
  settings.playerCount = ReadSavedInt(store, log, "PlayerCount", std::clamp(settings.playerCount, 1, kMaxSeats), 1, kMaxSeats).value;
  settings.botEnabled = ReadSavedSwitch(store, log, "BotsEnabled", settings.botEnabled).on;
  settings.minPlayersBotFillCount =
      ReadSavedInt(store, log, "BotCount", std::clamp(settings.minPlayersBotFillCount, kFewestSeatsWithBots, kMaxSeats),
                   kFewestSeatsWithBots, kMaxSeats)
          .value;
  const std::string_view countdown = CountdownOrLivesToggle::ModeName(PlayModeSelection::Countdown);
  const std::string_view lives = CountdownOrLivesToggle::ModeName(PlayModeSelection::Lives);
  const std::array<std::string_view, 2> modes = {countdown, lives};
  const std::string mode = ReadSavedName(store, log, "PlayModeCL", CountdownOrLivesToggle::ModeName(settings.selectedPlayMode), modes).value;
  // A name other than the lives one ends up as Countdown.
  settings.selectedPlayMode = mode == lives ? PlayModeSelection::Lives : PlayModeSelection::Countdown;
  // The registry holds seconds but the key holds a position, so the current time cannot serve as
  // the fallback; without the key it must stay untouched. A stored 3 gives 120 seconds, and the
  // last valid position is 4.
  if (store.HasKey("GameTimer")) {
    const int last = static_cast<int>(std::size(kMatchLengths)) - 1;
    settings.timeForGame = kMatchLengths[ReadSavedInt(store, log, "GameTimer", 1, 0, last).value];
  }
  settings.playerLives =
      ReadSavedInt(store, log, "PlayerLivesMax", std::clamp(settings.playerLives, kFewestLives, kMostLives), kFewestLives, kMostLives).value;
  settings.isTeamGame = ReadSavedSwitch(store, log, "TeamMode", settings.isTeamGame).on;
  settings.allowShields = ReadSavedSwitch(store, log, "ShieldAllowed", settings.allowShields).on;
  settings.allCrystals = ReadSavedSwitch(store, log, "CrystalsAllowed", settings.allCrystals).on;
}

}  // namespace game::content
