#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace game {

class PlayerMovement;

// A seat's on-screen button. Hidden and inert until a character of its seat
// binds it; a press flips that character.
class PlayerControlButton : public engine::Component {
 public:
  int controlID = 0;
  engine::Ref<PlayerMovement> myPlayer;

  void DeactivateButton();
  void SetPlayerToControl(PlayerMovement& pm);
  void SetButtonColor();
  void HandleClick();

  void Awake() override;
};

}  // namespace game
