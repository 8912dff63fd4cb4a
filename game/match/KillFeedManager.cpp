/*
 * Hands a catch to one of three feed slots, choosing by the slot used last and by the time since
 * slot 0 was used.
 */
#include "game/match/KillFeedManager.h"

#include "engine/Runtime.h"
#include "game/match/KillFeedDisplay.h"

namespace game {

void KillFeedManager::Update() { timeSinceLastKillIndexZero += runtime().time().DeltaTime(); }

void KillFeedManager::ShowKillFeed(int killerID, int victimID) {
  int slot = 0;
  if (timeSinceLastKillIndexZero <= kRestartAfterSeconds) {
    if (lastIndex == 0) {
      slot = 1;
    } else if (lastIndex == 1) {
      slot = 2;
    }
  }
  lastIndex = slot;
  // Only slot 0 restarts the timer: after a quiet spell, catches at 0.0, 1.0 and 1.6 seconds take
  // slots 0, 1 and 0.
  if (slot == 0) timeSinceLastKillIndexZero = 0.0f;
  ShowOnSlot(slot, killerID, victimID);
}

void KillFeedManager::ShowOnSlot(int slot, int killerID, int victimID) {
  // A scene with fewer slots, or a slot already removed, shows nothing.
  if (slot < 0 || slot >= static_cast<int>(feedDisplays.size())) return;
  KillFeedDisplay* display = feedDisplays[static_cast<size_t>(slot)].get();
  if (display) display->ShowKillFeed(killerID, victimID);
}

}  // namespace game
