/*
 * Picks one colour at start from the playerID of the PlayerMovement beside it, or from -1 without
 * one, and copies it into myColor and each renderer that is set.
 */
#include "game/menu/PlayerColor.h"

#include "engine/Entity.h"
#include "engine/render/SpriteRenderer.h"
#include "game/match/PlayerMovement.h"
#include "game/menu/ColorManager.h"

namespace game {

void PlayerColor::Start() {
  const PlayerMovement* character = entity().GetComponent<PlayerMovement>();
  const int id = character ? character->playerID : -1;
  myColor = ColorManager::instance ? ColorManager::instance->GetPlayerColorAndWhiteForBots(id) : engine::Color::White();
  for (auto& renderer : renderersToChange) {
    if (renderer) renderer->color = myColor;
  }
}

}  // namespace game
