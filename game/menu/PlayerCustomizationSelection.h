#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class TextLabel;
}  // namespace engine

namespace game {

class PlayerCustomizationScript;

// The colour screen's seat stepper: two arrows and "Player 1" to
// "Player 10". It starts at seat `currentIndex` whenever the menu loads.
class PlayerCustomizationSelection : public engine::Component {
 public:
  int minPlayerID = 0;
  int maxPlayerID = 9;
  int currentIndex = 0;
  engine::Ref<engine::Button> previousButton;   // set in the scene
  engine::Ref<engine::Button> nextButton;       // set in the scene
  engine::Ref<engine::TextLabel> displayText;   // set in the scene
  engine::Ref<PlayerCustomizationScript> customizationScript;  // set in the scene

  // Bound to the arrows.
  void PreviousPlayer();
  void NextPlayer();
  // The arrows accept input only where there is a seat to go to; the screen
  // shows the seat.
  void UpdateButtonsAndTextAndPlayer();

  void Start() override;
};

}  // namespace game
