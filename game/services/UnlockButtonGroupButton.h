#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/RuntimeInstance.h"

namespace engine {
class Entity;
}

namespace game {

class UnlockableButton;

// The control of a group of unlockable items: pressing it makes the group
// the one that the next reward unlocks in. Once every item is unlocked it
// hides itself and shows its alternative.
class UnlockButtonGroupButton : public engine::Component {
 public:
  // The group reward actions act on; empty until a group control is pressed.
  static inline engine::RuntimeInstance<UnlockButtonGroupButton> currentUnlockButtonGroup;

  std::vector<engine::Ref<UnlockableButton>> unlockableButtons;
  bool disableIfAllUnlocked = true;
  engine::Ref<engine::Entity> optionalAlternativeObject;

  // Hides this control (and shows the alternative) when nothing is locked
  // any more; a hidden control is not shown again.
  void UpdateMyState();
  void SetMeAsCurrentButtonGroup() { currentUnlockButtonGroup = this; }
  // One locked item, each equally likely; nothing when none is locked.
  void UnlockRandomButton();
  void UnlockAllButtons();

  void Start() override;

 private:
  // Items gone from the scene count as unlocked: nothing is left to unlock.
  static bool IsLocked(const engine::Ref<UnlockableButton>& item);
};

}  // namespace game
