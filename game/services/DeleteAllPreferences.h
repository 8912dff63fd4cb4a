#pragma once

#include "engine/Component.h"
#include "engine/EventList.h"

namespace game {

// Wipes every stored setting of the game: match settings, colours, unlocks,
// sound and the rating state. Wiping a player's choices cannot be undone,
// so it asks first: the component sits on its question panel and waits for
// Confirm (wipe) or Cancel; either removes the panel. With `askFirst`
// cleared it wipes before its first frame without asking.
class DeleteAllPreferences : public engine::Component {
 public:
  bool askFirst = true;
  // Runs after a wipe (the menu loads itself again to show the defaults).
  engine::EventList afterDeleting;

  void Confirm();
  void Cancel();
  void DeleteEverything();

  void Start() override;
};

}  // namespace game
