/*
 * Keeps a yes or no for each arena, mirrors it in the preference store and draws a random arena
 * from those allowed. Awake claims Instance, sizes the table to the scene list and loads the saved
 * choices; SetAllowedGameScene then changes one entry and writes the whole table back. Callers
 * pass list positions, and map ids serve only to build the store keys.
 */
#include "game/menu/MapSelectionManager.h"

#include <algorithm>
#include <string>

#include "engine/Runtime.h"
#include "game/menu/SavedChoice.h"

namespace game {

namespace {

std::string AllowedKey(int mapId) { return MapSelectionManager::kAllowedKeyPrefix + std::to_string(mapId); }

}  // namespace

void MapSelectionManager::Awake() {
  if (Instance) return;
  Instance = this;
  runtime().MarkDontDestroyOnLoad(entity());
  // One choice per arena, whatever the scene gave.
  allowedGameScenes.resize(allAvailableGameScenes.size(), true);
  LoadAllowedGameScenes();
}

int MapSelectionManager::MapIdAt(int index) const {
  // With ids {7, 9} and three arenas, position 1 gives 9 and position 2 falls back to 2. A listed
  // id must not equal such a fallback position, or two arenas would share one key.
  if (index >= 0 && index < static_cast<int>(mapIds.size())) return mapIds[static_cast<size_t>(index)];
  return index;
}

bool MapSelectionManager::IsAllowed(int index) const {
  return index >= 0 && index < static_cast<int>(allowedGameScenes.size()) && allowedGameScenes[static_cast<size_t>(index)];
}

int MapSelectionManager::AllowedCount() const {
  return static_cast<int>(std::count(allowedGameScenes.begin(), allowedGameScenes.end(), true));
}

bool MapSelectionManager::SetAllowedGameScene(int index, bool value) {
  if (index < 0 || index >= static_cast<int>(allowedGameScenes.size())) return false;
  // Only an arena that is allowed now can be the last one, so forbidding an already forbidden
  // arena still succeeds while the count is 1.
  if (!value && IsAllowed(index) && AllowedCount() == 1) return false;
  allowedGameScenes[static_cast<size_t>(index)] = value;
  SaveAllowedGameScenes();
  return true;
}

void MapSelectionManager::SaveAllowedGameScenes() {
  engine::PreferenceStore& prefs = runtime().preferences();
  for (size_t i = 0; i < allowedGameScenes.size(); ++i) {
    prefs.SetInt(AllowedKey(MapIdAt(static_cast<int>(i))), allowedGameScenes[i] ? 1 : 0);
  }
}

void MapSelectionManager::LoadAllowedGameScenes() {
  engine::PreferenceStore& prefs = runtime().preferences();
  bool repaired = false;
  for (size_t i = 0; i < allowedGameScenes.size(); ++i) {
    const SavedSwitch saved = ReadSavedSwitch(prefs, runtime().log(), AllowedKey(MapIdAt(static_cast<int>(i))), true);
    allowedGameScenes[i] = saved.on;
    repaired = repaired || saved.repaired;
  }
  // An empty table also counts 0 allowed, but it has nothing to restore and is left out.
  if (!allowedGameScenes.empty() && AllowedCount() == 0) {
    runtime().log().Error("the saved arena choices forbid every arena; every arena is allowed again");
    std::fill(allowedGameScenes.begin(), allowedGameScenes.end(), true);
    repaired = true;
  }
  if (repaired) SaveAllowedGameScenes();
}

void MapSelectionManager::LoadRandomAllowedMap() {
  // The shorter of the two lists bounds the draw, so a chosen index is valid in both.
  const int arenas = std::min(ArenaCount(), static_cast<int>(allowedGameScenes.size()));
  if (arenas == 0) {
    runtime().log().Error("there is no arena to play");
    return;
  }
  std::vector<int> allowed;
  for (int i = 0; i < arenas; ++i) {
    if (allowedGameScenes[static_cast<size_t>(i)]) allowed.push_back(i);
  }
  // The draw picks a place among the allowed positions, which is then mapped back to an arena:
  // with {0, 3} allowed, a draw of 1 loads arena 3.
  const int chosen = allowed.empty() ? 0 : allowed[static_cast<size_t>(runtime().random().Range(0, static_cast<int>(allowed.size())))];
  runtime().LoadScene(allAvailableGameScenes[static_cast<size_t>(chosen)].m_SceneName);
}

}  // namespace game
