#pragma once

#include <span>
#include <string>
#include <string_view>

namespace engine {
class Log;
class PreferenceStore;
}  // namespace engine

namespace game {

// Readers of the choices the menu keeps in the preference store. The file
// is the user's to edit, so a value of the wrong type or outside what the
// menu offers is refused with an error line and replaced by a valid one;
// the menu then writes the valid value back, so the line comes once.

struct SavedInt {
  int value = 0;
  bool repaired = false;  // the stored value was refused and `value` replaces it
};

// The int under `key`, or `absent` when there is none. A value outside
// [lo, hi] is clamped into it; a key holding a float or a string gives
// `absent`. `absent` must lie in [lo, hi].
SavedInt ReadSavedInt(const engine::PreferenceStore& store, engine::Log& log, std::string_view key, int absent, int lo,
                      int hi);

// A 1/0 switch: anything but 1 or 0, or another type, gives `absent`.
struct SavedSwitch {
  bool on = false;
  bool repaired = false;
};
SavedSwitch ReadSavedSwitch(const engine::PreferenceStore& store, engine::Log& log, std::string_view key, bool absent);

// A string that must be one of `allowed`: anything else, or another type,
// gives `absent`.
struct SavedName {
  std::string value;
  bool repaired = false;
};
SavedName ReadSavedName(const engine::PreferenceStore& store, engine::Log& log, std::string_view key,
                        std::string_view absent, std::span<const std::string_view> allowed);

// Whether the key holds a value of that type (a key of another type, or no
// key, does not).
bool StoreHoldsInt(const engine::PreferenceStore& store, std::string_view key);
bool StoreHoldsString(const engine::PreferenceStore& store, std::string_view key);

}  // namespace game
