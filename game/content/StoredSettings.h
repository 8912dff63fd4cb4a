#pragma once

#include <span>

namespace engine {
class Log;
class PreferenceStore;
}  // namespace engine

namespace game {
class PlayerCountManager;
}

namespace game::content {

// The choices the menu offers, shared by the menu and a match started
// straight from the command line.
// Match lengths in seconds at each position of the menu's time slider
// (the "GameTimer" key holds the position), and the text shown for each.
std::span<const float> MatchLengthsSeconds();
std::span<const char* const> MatchLengthTexts();
// Lives per seat, and the smallest number of seats that bots fill up to.
inline constexpr int kFewestLives = 2;
inline constexpr int kMostLives = 10;
inline constexpr int kFewestSeatsWithBots = 2;

// What the menu would have put in the settings registry from the saved
// choices, for a match that starts without the menu: every key that the
// store holds replaces the registry's value, keys it lacks leave the
// registry's defaults. A value the menu cannot offer is refused with an
// error line and the nearest one the menu offers is used (the store is left
// as it is).
void ApplyStoredSettings(const engine::PreferenceStore& store, PlayerCountManager& settings, engine::Log& log);

}  // namespace game::content
