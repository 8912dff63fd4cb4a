/*
 * Steps currentIndex between minPlayerID and maxPlayerID. After each press, and once at start, the
 * arrows, the colour screen and the label are all set again from that index.
 */
#include "game/menu/PlayerCustomizationSelection.h"

#include "engine/Entity.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "game/menu/PlayerCustomizationScript.h"

namespace game {

void PlayerCustomizationSelection::Start() { UpdateButtonsAndTextAndPlayer(); }

void PlayerCustomizationSelection::PreviousPlayer() {
  if (currentIndex > minPlayerID) --currentIndex;
  UpdateButtonsAndTextAndPlayer();
}

void PlayerCustomizationSelection::NextPlayer() {
  if (currentIndex < maxPlayerID) ++currentIndex;
  UpdateButtonsAndTextAndPlayer();
}

void PlayerCustomizationSelection::UpdateButtonsAndTextAndPlayer() {
  if (engine::Button* previous = previousButton.get()) previous->interactable = currentIndex != minPlayerID;
  if (engine::Button* next = nextButton.get()) next->interactable = currentIndex != maxPlayerID;
  if (PlayerCustomizationScript* screen = customizationScript.get()) {
    // The seat must be set before the redraw, which reads selectedPlayerID; the other way round
    // the screen would show the seat just left.
    screen->selectedPlayerID = currentIndex;
    screen->VisualizeCurrentPlayer();
  }
  // Seats count from 0 and the label from 1, so index 9 reads "Player 10".
  if (engine::TextLabel* label = displayText.get()) label->text = "Player " + std::to_string(currentIndex + 1);
}

}  // namespace game
