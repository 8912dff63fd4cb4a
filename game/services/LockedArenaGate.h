#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace game {

class MapSelectionButton;
class UnlockableButton;

// Keeps an arena that is still locked out of the match choice: before the
// first frame a locked arena is no longer allowed (unless it is the last
// allowed one, which the arena registry never forbids), and the moment its
// menu item is unlocked the arena is allowed. Sits on an entity that is
// always active, since the arena's button may sleep on a hidden screen.
class LockedArenaGate : public engine::Component {
 public:
  engine::Ref<UnlockableButton> lock;         // the arena's lock; set in the scene
  engine::Ref<MapSelectionButton> mapButton;  // the arena's button; set in the scene

  void Start() override;
  void Update() override;

 private:
  void Allow(bool allowed);

  bool wasUnlocked_ = false;
};

}  // namespace game
