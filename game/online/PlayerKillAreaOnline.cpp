/*
 * Turns a trigger contact into a catch: once both characters' flags allow it, the victim's seat
 * goes to the catcher's KillOtherPlayer, which sends it to the room.
 */
#include "game/online/PlayerKillAreaOnline.h"

#include "engine/Entity.h"
#include "engine/physics/Collider.h"
#include "game/match/BotMovement.h"
#include "game/online/BotMovement_Online.h"
#include "game/online/PlayerMovementOnline.h"
#include "services/net/RoomSession.h"

namespace game {

void PlayerKillAreaOnline::OnTriggerEnter(engine::Collider& other) {
  if (other.entity().tag != "Player") return;
  if (!net::RoomSession::instance || !net::RoomSession::instance->IsMasterClient()) return;
  PlayerMovementOnline* catcher = entity().GetComponentInParent<PlayerMovementOnline>();
  const PlayerMovementOnline* victim = other.entity().GetComponent<PlayerMovementOnline>();
  // The area belongs to its catcher's own hierarchy, so touching that same character is no catch.
  if (!catcher || !victim || catcher == victim) return;
  // A catcher busy with one victim must not start again, as a new catch stops the routine
  // completing the first.
  if (!catcher->isFree || catcher->isHittingSomeone || catcher->isDead) return;
  if (!victim->isFree || victim->isShielded) return;
  const bool killedByBot = entity().GetComponentInParent<BotMovement_Online>() != nullptr ||
                           entity().GetComponentInParent<BotMovement>() != nullptr;
  catcher->KillOtherPlayer(victim->playerID, killedByBot);
}

}  // namespace game
