#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class ColorPicker;
class Image;
}  // namespace engine

namespace game {

// The colour screen of the menu: one seat at a time, its character picture
// in the colour being edited, its weapon and a colour picker. Edits go to
// the colour registry's working copy and reach the colours in effect, and
// the store, only when applied.
class PlayerCustomizationScript : public engine::Component {
 public:
  int selectedPlayerID = 0;                        // set by the seat stepper
  std::vector<engine::Ref<engine::Image>> myBodyImages;  // take the colour; set in the scene
  engine::Ref<engine::Image> myWeaponImage;        // set in the scene
  engine::Ref<engine::ColorPicker> colorPicker;    // set in the scene

  // Shows the selected seat's working colour and weapon.
  void VisualizeCurrentPlayer();
  // Bound to the picker's change notification.
  void ChangePlayerColor();
  // Bound to the screen's buttons: apply and save every seat's edit, drop
  // them (leaving the screen), or go back to the factory colours (which
  // take effect only when applied).
  void ApplyChanges();
  void DiscardAllChanges();
  void ResetChanges();

  void Start() override;
};

}  // namespace game
