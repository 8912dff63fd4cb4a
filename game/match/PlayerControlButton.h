#pragma once

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Ref.h"

namespace engine {
struct SeatPress;
}

namespace game {

class PlayerMovement;

// A seat's on-screen button. Hidden and inert until a character of its seat
// binds it; a press flips that character. It hears its seat's presses from
// the seat registry, whatever the device (its key, a gamepad, a finger on
// the button), and presses its own button with each, so a press counts only
// while the button is interactable.
class PlayerControlButton : public engine::Component {
 public:
  int controlID = 0;
  engine::Ref<PlayerMovement> myPlayer;

  void DeactivateButton();
  void SetPlayerToControl(PlayerMovement& pm);
  void SetButtonColor();
  void HandleClick();

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnSeatPressed(const engine::SeatPress& press);

  engine::Event<const engine::SeatPress&>::Subscription pressSubscription_ = 0;
};

}  // namespace game
