/*
 * Fills one kill feed slot: colours its two images by the seats involved and sets the animator's
 * flag that opens it.
 */
#include "game/match/KillFeedDisplay.h"

#include "engine/Entity.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Image.h"
#include "game/menu/ColorManager.h"

namespace game {

namespace {

// Falls back to white when there is no colour manager.
engine::Color SeatColor(int playerID) {
  return ColorManager::instance ? ColorManager::instance->GetPlayerColorAndWhiteForBots(playerID)
                                : engine::Color::White();
}

}  // namespace

void KillFeedDisplay::FindAnimator() {
  // Looks the animator up only while none is held, so both callers can run it in either order.
  if (!anim) anim = entity().GetComponent<engine::Animator>();
}

void KillFeedDisplay::Start() { FindAnimator(); }

void KillFeedDisplay::ShowKillFeed(int killerID, int victimID) {
  if (engine::Image* image = killerImage.get()) image->color = SeatColor(killerID);
  if (engine::Image* image = victimImage.get()) image->color = SeatColor(victimID);
  // A catch may come before this slot's first frame.
  FindAnimator();
  if (engine::Animator* animator = anim.get()) animator->SetBool("isOpen", true);
}

}  // namespace game
