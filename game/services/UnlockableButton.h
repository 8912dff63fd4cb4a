#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class Entity;
}  // namespace engine

namespace game {

// A menu item that may start locked: while locked its button cannot be
// selected and its lock entity shows. Unlocked items are stored as 1 under
// the item's key and stay unlocked.
class UnlockableButton : public engine::Component {
 public:
  std::string unlockableStringID;  // the item's preference key
  bool unlockedFromStart = true;
  engine::Ref<engine::Entity> unlockButtonObject;  // the lock
  engine::Ref<engine::Button> myButton;            // found on creation
  bool isUnlocked = false;

  // Reads the stored state again.
  void UpdateButton();
  // Unlocks the item and stores it.
  void UnlockButton();
  bool IsButtonUnlocked() const { return isUnlocked; }

  void Awake() override;

 private:
  void Show(bool unlocked);
};

}  // namespace game
