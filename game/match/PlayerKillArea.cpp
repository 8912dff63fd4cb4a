/*
 * Filters trigger contacts and passes a valid one to the catcher's KillOtherPlayer.
 */
#include "game/match/PlayerKillArea.h"

#include "engine/Entity.h"
#include "engine/physics/Collider.h"
#include "game/match/BotMovement.h"
#include "game/match/PlayerMovement.h"

namespace game {

void PlayerKillArea::OnTriggerEnter(engine::Collider& other) {
  if (other.entity().tag != "Player") return;
  PlayerMovement* catcher = entity().GetComponentInParent<PlayerMovement>();
  PlayerMovement* victim = other.entity().GetComponent<PlayerMovement>();
  if (!catcher || !victim || catcher == victim) return;
  // A catcher holds one victim at a time, and a caught or dead character starts no catch. A victim
  // that is itself catching someone can still be caught.
  if (!catcher->isFree || catcher->isHittingSomeone || catcher->isDead) return;
  if (!victim->isFree || victim->isShielded) return;
  const bool killedByBot = entity().GetComponentInParent<BotMovement>() != nullptr;
  catcher->KillOtherPlayer(*victim, killedByBot);
}

}  // namespace game
