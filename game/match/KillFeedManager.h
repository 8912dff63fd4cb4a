#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace game {

class KillFeedDisplay;

// The level's kill feed: three slots that flash every catch. A burst of
// catches fills slots 0, 1 and 2 and wraps to 0; a catch more than
// kRestartAfterSeconds after slot 0 was last used starts at slot 0 again.
class KillFeedManager : public engine::Component {
 public:
  static constexpr float kRestartAfterSeconds = 1.5f;

  // Set in the scene; slots 0, 1 and 2 are used. Not owned.
  std::vector<engine::Ref<KillFeedDisplay>> feedDisplays;
  int lastIndex = 0;
  // Scaled seconds since slot 0 was last used, or since the feed's first
  // frame. Both this and lastIndex start at 0, so a catch in the feed's
  // first kRestartAfterSeconds goes to slot 1.
  float timeSinceLastKillIndexZero = 0.0f;

  void ShowKillFeed(int killerID, int victimID);

  void Update() override;

 private:
  void ShowOnSlot(int slot, int killerID, int victimID);
};

}  // namespace game
