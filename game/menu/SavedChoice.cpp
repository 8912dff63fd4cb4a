/*
 * Turns raw entries of the preference store into valid menu choices. The readers share one path:
 * an absent key gives the default without a log line, a value of another type gives the default
 * with one, and a value of the right type is checked against what is permitted. They take the
 * store as const and write nothing to it; `repaired` tells the caller to write the value back.
 */
#include "game/menu/SavedChoice.h"

#include <algorithm>
#include <climits>

#include "engine/Log.h"
#include "engine/Preferences.h"

namespace game {

namespace {

// A hand-edited file may hold anything; a line shows at most this much of it.
constexpr size_t kMaxShownChars = 40;

// A text of 40 bytes is shown whole; a longer one is cut to its first 40, with the dots inside the
// quotes.
std::string Quoted(std::string_view text) {
  if (text.size() > kMaxShownChars) return "\"" + std::string(text.substr(0, kMaxShownChars)) + "...\"";
  return "\"" + std::string(text) + "\"";
}

}  // namespace

// The store answers the default for a key of another type; a key that gives
// back both of two different defaults holds no value of this type.
bool StoreHoldsInt(const engine::PreferenceStore& store, std::string_view key) {
  // A stored INT_MIN matches the first default but not the second, so it still counts as an int; a
  // single probe could not tell it from a key of another type.
  return store.HasKey(key) && !(store.GetInt(key, INT_MIN) == INT_MIN && store.GetInt(key, INT_MAX) == INT_MAX);
}

bool StoreHoldsString(const engine::PreferenceStore& store, std::string_view key) {
  return store.HasKey(key) && !(store.GetString(key, "a") == "a" && store.GetString(key, "b") == "b");
}

SavedInt ReadSavedInt(const engine::PreferenceStore& store, engine::Log& log, std::string_view key, int absent, int lo,
                      int hi) {
  if (!store.HasKey(key)) return {absent, false};
  if (!StoreHoldsInt(store, key)) {
    log.Error("the saved " + Quoted(key) + " is not a whole number; " + std::to_string(absent) + " is used");
    return {absent, true};
  }
  const int stored = store.GetInt(key, absent);
  // With bounds 1 and 10, a stored 0 gives 1 and a stored 37 gives 10, both marked as repaired,
  // while 4 comes back unchanged. std::clamp needs lo to be no greater than hi.
  const int valid = std::clamp(stored, lo, hi);
  if (valid == stored) return {stored, false};
  log.Error("the saved " + Quoted(key) + " of " + std::to_string(stored) + " is outside " + std::to_string(lo) + " to " +
            std::to_string(hi) + "; " + std::to_string(valid) + " is used");
  return {valid, true};
}

SavedSwitch ReadSavedSwitch(const engine::PreferenceStore& store, engine::Log& log, std::string_view key, bool absent) {
  if (!store.HasKey(key)) return {absent, false};
  if (StoreHoldsInt(store, key)) {
    const int stored = store.GetInt(key, 0);
    // Only 0 and 1 pass: a stored 2 does not count as on but gives `absent`.
    if (stored == 0 || stored == 1) return {stored == 1, false};
    log.Error("the saved " + Quoted(key) + " of " + std::to_string(stored) + " is neither 1 nor 0; " +
              (absent ? "1" : "0") + " is used");
  } else {
    log.Error("the saved " + Quoted(key) + " is not a whole number; " + (absent ? "1" : "0") + " is used");
  }
  return {absent, true};
}

SavedName ReadSavedName(const engine::PreferenceStore& store, engine::Log& log, std::string_view key,
                        std::string_view absent, std::span<const std::string_view> allowed) {
  if (!store.HasKey(key)) return {std::string(absent), false};
  if (!StoreHoldsString(store, key)) {
    log.Error("the saved " + Quoted(key) + " is not a text; " + Quoted(absent) + " is used");
    return {std::string(absent), true};
  }
  std::string stored = store.GetString(key, absent);
  // The match is exact, so a name that differs only in case is refused.
  if (std::find(allowed.begin(), allowed.end(), stored) != allowed.end()) return {std::move(stored), false};
  log.Error("the saved " + Quoted(key) + " of " + Quoted(stored) + " is not one of the choices; " + Quoted(absent) +
            " is used");
  return {std::string(absent), true};
}

}  // namespace game
