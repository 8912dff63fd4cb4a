#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Routine.h"

namespace game {

// A panel with news that opens once, `initialWaitingTime` scaled seconds
// after the menu first starts, and never again until its preference key
// changes (a new key shows the panel once more) or the store is wiped. It
// opens through the AnimationManager on its entity.
class UpdateInfoPanel : public engine::Component {
 public:
  float initialWaitingTime = 5.0f;  // scaled seconds
  std::string preferenceUpdateString = "Update_Topic";

  engine::Routine WaitAndOpen();

  void Start() override;
};

}  // namespace game
