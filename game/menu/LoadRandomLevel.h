#pragma once

#include <vector>

#include "engine/Component.h"
#include "game/behaviours/SceneObject.h"

namespace game {

// Loads one scene of a fixed list, each equally likely.
class LoadRandomLevel : public engine::Component {
 public:
  std::vector<SceneObject> availableScenes;  // set in the scene

  // Bound to a button's press; an empty list loads nothing and says so.
  void LoadRandomLevelNow();
};

}  // namespace game
