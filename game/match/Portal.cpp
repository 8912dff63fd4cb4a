/*
 * Hands a "Player" entity that enters the trigger to its own TeleportPlayer, then plays the sound
 * at the exit.
 */
#include "game/match/Portal.h"

#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "game/match/PlayerMovement.h"

namespace game {

void Portal::OnTriggerEnter(engine::Collider& other) {
  if (other.entity().tag != "Player") return;
  engine::Entity* exit = otherPortal.get();
  PlayerMovement* character = other.entity().GetComponent<PlayerMovement>();
  // Checked before anything changes, so a refused entry makes no sound either.
  if (!exit || !character || !character->canBeTeleported) return;
  character->TeleportPlayer(*exit);
  if (!teleportSoundTemplate.empty()) runtime().Instantiate(teleportSoundTemplate, exit->transform().Position(), 0.0f);
}

}  // namespace game
