/*
 * Counts switchGravityT down by the frame time and, once it reaches zero, asks the character
 * beside it to flip and draws the next wait. The countdown stands still on other devices, so one
 * that becomes master goes on from the value it holds.
 */
#include "game/online/BotMovement_Online.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "game/match/CharacterMotion.h"
#include "game/online/PlayerMovementOnline.h"
#include "services/net/RoomSession.h"

namespace game {

void BotMovement_Online::Start() { switchGravityT = FirstBotSwitchWaitSeconds(runtime().random()); }

void BotMovement_Online::Update() {
  if (!net::RoomSession::instance || !net::RoomSession::instance->IsMasterClient()) return;
  switchGravityT -= runtime().time().DeltaTime();
  if (switchGravityT > 0.0f) return;
  if (PlayerMovementOnline* character = entity().GetComponent<PlayerMovementOnline>()) character->SwitchGravity();
  switchGravityT = NextBotSwitchWaitSeconds(runtime().random());
}

}  // namespace game
