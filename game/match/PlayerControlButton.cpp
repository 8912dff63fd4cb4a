/*
 * Links one seat's input to one character through the Button and Image on the same entity. A press
 * arrives from the seat registry, is filtered by controlID and goes on to the Button; HandleClick
 * flips the bound character. Awake starts the button hidden, and SetPlayerToControl has to run
 * before it shows and reacts.
 */
#include "game/match/PlayerControlButton.h"

#include "engine/Runtime.h"
#include "engine/input/SeatRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/match/PlayerMovement.h"
#include "game/menu/ColorManager.h"

namespace game {

namespace {
constexpr float kButtonAlpha = 0.8f;
}

void PlayerControlButton::Awake() {
  DeactivateButton();
  engine::Ref<PlayerControlButton> self(this);
  pressSubscription_ = runtime().seats().onSeatPressed.Subscribe([self](const engine::SeatPress& press) {
    if (self) self->OnSeatPressed(press);
  });
}

void PlayerControlButton::OnDestroy() { runtime().seats().onSeatPressed.Unsubscribe(pressSubscription_); }

void PlayerControlButton::OnSeatPressed(const engine::SeatPress& press) {
  if (press.seat != controlID) return;
  if (auto* button = entity().GetComponent<engine::Button>()) button->Press();
}

void PlayerControlButton::DeactivateButton() {
  if (auto* image = entity().GetComponent<engine::Image>()) image->SetEnabled(false);
  if (auto* button = entity().GetComponent<engine::Button>()) button->interactable = false;
}

void PlayerControlButton::SetPlayerToControl(PlayerMovement& pm) {
  myPlayer = pm;
  SetButtonColor();
  if (auto* image = entity().GetComponent<engine::Image>()) image->SetEnabled(true);
  if (auto* button = entity().GetComponent<engine::Button>()) button->interactable = true;
}

void PlayerControlButton::SetButtonColor() {
  auto* image = entity().GetComponent<engine::Image>();
  if (!image) return;
  // Without a colour registry the button is white. In both cases kButtonAlpha replaces the
  // colour's own alpha.
  const engine::Color seat = ColorManager::instance ? ColorManager::instance->GetPlayerColor(controlID) : engine::Color::White();
  image->color = seat.WithAlpha(kButtonAlpha);
}

void PlayerControlButton::HandleClick() {
  // With no character bound the pointer is null and the click does nothing.
  if (PlayerMovement* player = myPlayer.get()) player->SwitchGravity();
}

}  // namespace game
