#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
}

namespace game {

// Activates entities a while after its first frame: buttons that appear
// late, hints, the second part of a screen. If its own entity is deactivated
// or removed before the wait ends, nothing is activated.
class WaitAndEnableObject : public engine::Component {
 public:
  float waitingTime = 0.0f;  // seconds, scaled unless useRealtime
  std::vector<engine::Ref<engine::Entity>> objectsToEnable;  // set in the scene; removed ones are skipped
  // Counts real time, so the entities appear also while the game is frozen.
  bool useRealtime = false;

  void Start() override;
  engine::Routine WaitAndEnable();
};

}  // namespace game
