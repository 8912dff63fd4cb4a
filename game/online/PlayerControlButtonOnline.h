#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
}

namespace game {

class PlayerMovementOnline;

// The online scene's one button: it flips this device's own character. It
// stays hidden until that character binds it, and it takes presses only
// while the character may switch.
class PlayerControlButtonOnline : public engine::Component {
 public:
  int controlID = 0;  // not read online
  engine::Ref<PlayerMovementOnline> myPlayer;
  engine::Ref<engine::Button> myButton;  // the button on this entity, taken on creation

  void DeactivateButton();
  void SetPlayerToControl(PlayerMovementOnline& pm);
  void SetButtonColor();
  void HandleClick();

  void Awake() override;
  void Update() override;
};

}  // namespace game
