/*
 * Counts down a random wait and then asks the character on the same entity, local or online, to
 * switch gravity.
 */
#include "game/match/BotMovement.h"

#include "engine/Runtime.h"
#include "game/match/CharacterMotion.h"
#include "game/match/PlayerMovement.h"
#include "game/online/PlayerMovementOnline.h"

namespace game {

void BotMovement::Start() { switchGravityT = FirstBotSwitchWaitSeconds(runtime().random()); }

void BotMovement::Update() {
  switchGravityT -= runtime().time().DeltaTime();
  if (switchGravityT > 0.0f) return;
  if (PlayerMovement* character = entity().GetComponent<PlayerMovement>()) character->SwitchGravity();
  if (PlayerMovementOnline* online = entity().GetComponent<PlayerMovementOnline>()) online->SwitchGravity();
  // The wait is drawn afresh on each attempt, whether or not a character component was found.
  switchGravityT = NextBotSwitchWaitSeconds(runtime().random());
}

}  // namespace game
