/*
 * Each handler looks the colour registry up again and does nothing without one. An edit goes from
 * the picker into the registry's working colour for selectedPlayerID, and the screen is then
 * redrawn from the registry, so the pictures show what it holds.
 */
#include "game/menu/PlayerCustomizationScript.h"

#include "engine/Entity.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Image.h"
#include "game/menu/ColorManager.h"

namespace game {

void PlayerCustomizationScript::Start() { VisualizeCurrentPlayer(); }

void PlayerCustomizationScript::VisualizeCurrentPlayer() {
  const ColorManager* colors = ColorManager::instance.get();
  if (!colors) return;
  const engine::Color c = colors->GetCustomizeColor(selectedPlayerID);
  for (const engine::Ref<engine::Image>& image : myBodyImages) {
    if (image) image->color = c;
  }
  // The picker is moved as well, so that after a change of seat the next edit starts from this
  // seat's colour and not from the last one's.
  if (engine::ColorPicker* picker = colorPicker.get()) picker->SetColor(c);
  if (engine::Image* weapon = myWeaponImage.get()) weapon->image = colors->GetPlayerWeapon(selectedPlayerID);
}

void PlayerCustomizationScript::ChangePlayerColor() {
  ColorManager* colors = ColorManager::instance.get();
  const engine::ColorPicker* picker = colorPicker.get();
  if (!colors || !picker) return;
  colors->ChangeCustomizeColor(selectedPlayerID, picker->GetColor());
  VisualizeCurrentPlayer();
}

void PlayerCustomizationScript::ApplyChanges() {
  ColorManager* colors = ColorManager::instance.get();
  if (!colors) return;
  colors->ApplyCustomizedColors();
  colors->SavePlayerColors();
}

void PlayerCustomizationScript::DiscardAllChanges() {
  // Nothing is redrawn here, unlike after a reset; the next VisualizeCurrentPlayer shows the
  // result.
  if (ColorManager* colors = ColorManager::instance.get()) colors->DiscardCustomizedColors();
}

void PlayerCustomizationScript::ResetChanges() {
  ColorManager* colors = ColorManager::instance.get();
  if (!colors) return;
  colors->ResetCustomizeColorsToOriginalColors();
  VisualizeCurrentPlayer();
}

}  // namespace game
