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

// Match lengths in seconds at each position of the menu's time slider
// (the "GameTimer" key holds the position).
std::span<const float> MatchLengthsSeconds();

// What the menu would have put in the settings registry from the saved
// choices: every key that the store holds replaces the registry's value,
// keys it lacks leave the registry's defaults. Values out of range are
// refused with an error line and leave the default.
void ApplyStoredSettings(const engine::PreferenceStore& store, PlayerCountManager& settings, engine::Log& log);

}  // namespace game::content
