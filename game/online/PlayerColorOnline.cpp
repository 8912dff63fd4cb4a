/*
 * Start settles myColor once, and ApplyColor copies it into the listed sprite renderers. A later
 * room entry repeats only the copy, not the choice.
 */
#include "game/online/PlayerColorOnline.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/render/SpriteRenderer.h"
#include "game/online/ColorManagerOnline.h"
#include "game/online/PlayerMovementOnline.h"

namespace game {

void PlayerColorOnline::Start() {
  if (isBotUseRandomColor) {
    engine::Random& random = runtime().random();
    const float r = random.Range(kMinBotChannel, 1.0f);
    const float g = random.Range(kMinBotChannel, 1.0f);
    const float b = random.Range(kMinBotChannel, 1.0f);
    myColor = {r, g, b, 1.0f};
  } else {
    const PlayerMovementOnline* character = entity().GetComponent<PlayerMovementOnline>();
    // The seat is read only here, so playerID must be applied before Start runs; a later change
    // would not reach myColor. Seat -1 is asked for when the entity has no PlayerMovementOnline.
    const int seat = character ? character->playerID : -1;
    myColor = ColorManagerOnline::instance ? ColorManagerOnline::instance->GetPlayerColor(seat) : engine::Color::White();
  }
  ApplyColor();
}

void PlayerColorOnline::OnPlayerEnteredRoom(net::ActorNumber /*actor*/) { ApplyColor(); }

void PlayerColorOnline::ApplyColor() {
  for (const engine::Ref<engine::SpriteRenderer>& renderer : renderersToChange) {
    if (renderer) renderer->color = myColor;
  }
}

}  // namespace game
