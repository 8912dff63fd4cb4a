#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/RuntimeInstance.h"
#include "game/behaviours/SceneObject.h"

namespace game {

// Every arena scene the menu offers and which of them the user allows, kept
// for the whole run; the play button starts a match on a random allowed
// arena. The first registry created becomes `Instance` and survives scene
// loads; a later copy (the menu loaded again) stays inert.
//
// The three tables run in step, one entry per arena. An arena's choice is
// stored under "AllowedGameScenes" + its map id (1 allowed, 0 not, absent
// allowed); map ids belong to the arenas, not to their place in the list,
// so a new arena never shifts the choices stored for the others.
class MapSelectionManager : public engine::Component {
 public:
  static inline engine::RuntimeInstance<MapSelectionManager> Instance;
  static constexpr const char* kAllowedKeyPrefix = "AllowedGameScenes";

  std::vector<SceneObject> allAvailableGameScenes;  // set in the scene
  std::vector<bool> allowedGameScenes;               // set in the scene; replaced from the store on creation
  // The stable map id of each arena; when shorter than the list, an
  // arena's place stands for its map id.
  std::vector<int> mapIds;

  int ArenaCount() const { return static_cast<int>(allAvailableGameScenes.size()); }
  int MapIdAt(int index) const;
  bool IsAllowed(int index) const;
  int AllowedCount() const;

  // Sets and saves one arena's choice. Refused (false, nothing changes) for
  // an index outside the list and for forbidding the last allowed arena: a
  // match always has somewhere to go.
  bool SetAllowedGameScene(int index, bool value);
  void SaveAllowedGameScenes();
  // A stored value other than 1 or 0 is refused with an error line and the
  // arena is allowed; a store that forbids every arena is refused as a
  // whole and every arena is allowed again.
  void LoadAllowedGameScenes();
  // Loads a random allowed arena, each equally likely; with none allowed,
  // the first arena.
  void LoadRandomAllowedMap();

  void Awake() override;
};

}  // namespace game
