#pragma once

#include "engine/Component.h"
#include "engine/Routine.h"

namespace game {

// The reward actions a scene binds to a watched video: unlock in the
// current group, then refresh every unlockable item and group.
class UnlockHelper : public engine::Component {
 public:
  static constexpr float kRefreshDelaySeconds = 0.2f;  // scaled

  void UnlockOneItemOnCurrentButtonGroup();
  void UnlockAllItemsOnCurrentButtonGroup();
  void UpdateAllUnlockableButtons();

  engine::Routine WaitAndUpdateButtons();
};

}  // namespace game
