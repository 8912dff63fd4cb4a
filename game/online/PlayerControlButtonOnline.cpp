/*
 * Awake caches the button and hides the control until the local character's Start calls
 * SetPlayerToControl, which binds, tints and shows it. From then on Update copies the character's
 * GravityCanBeSwitched into interactable, and HandleClick passes a press on to SwitchGravity.
 */
#include "game/online/PlayerControlButtonOnline.h"

#include "engine/Entity.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/online/ColorManagerOnline.h"
#include "game/online/PlayerMovementOnline.h"

namespace game {

namespace {
constexpr float kButtonAlpha = 0.8f;
}

void PlayerControlButtonOnline::Awake() {
  myButton = entity().GetComponent<engine::Button>();
  DeactivateButton();
}

void PlayerControlButtonOnline::DeactivateButton() {
  if (auto* image = entity().GetComponent<engine::Image>()) image->SetEnabled(false);
  if (engine::Button* button = myButton.get()) button->interactable = false;
}

void PlayerControlButtonOnline::SetPlayerToControl(PlayerMovementOnline& pm) {
  myPlayer = pm;
  // Needs myPlayer set first: with no character bound, SetButtonColor returns without tinting.
  SetButtonColor();
  if (auto* image = entity().GetComponent<engine::Image>()) image->SetEnabled(true);
  if (engine::Button* button = myButton.get()) button->interactable = true;
}

void PlayerControlButtonOnline::SetButtonColor() {
  auto* image = entity().GetComponent<engine::Image>();
  const PlayerMovementOnline* player = myPlayer.get();
  if (!image || !player) return;
  const engine::Color seat =
      ColorManagerOnline::instance ? ColorManagerOnline::instance->GetPlayerColor(player->playerID) : engine::Color::White();
  image->color = seat.WithAlpha(kButtonAlpha);
}

void PlayerControlButtonOnline::Update() {
  engine::Button* button = myButton.get();
  const PlayerMovementOnline* player = myPlayer.get();
  // Until a character is bound, the flag stays false as DeactivateButton left it.
  if (button && player) button->interactable = player->GravityCanBeSwitched();
}

void PlayerControlButtonOnline::HandleClick() {
  engine::Button* button = myButton.get();
  PlayerMovementOnline* player = myPlayer.get();
  // The flag dates from the last Update, so SwitchGravity checks GravityCanBeSwitched again before
  // it sends anything.
  if (button && button->interactable && player) player->SwitchGravity();
}

}  // namespace game
