/*
 * Waits a short scaled delay, then tints each figure with the colour of the seat at its index.
 */
#include "game/menu/ApplyColorsToPlayerSelection.h"

#include "engine/Entity.h"
#include "game/menu/ColorManager.h"
#include "game/menu/MenuFigure.h"

namespace game {

void ApplyColorsToPlayerSelection::Start() { StartRoutine(WaitAndApplyColors()); }

engine::Routine ApplyColorsToPlayerSelection::WaitAndApplyColors() {
  co_await engine::WaitSeconds(kDelaySeconds);
  // Looked up after the wait, so a registry created meanwhile counts; with none, the figures stay
  // untinted.
  const ColorManager* colors = ColorManager::instance.get();
  if (!colors) co_return;
  for (size_t i = 0; i < players.size(); ++i) {
    if (engine::Entity* figure = players[i].get()) {
      TintMenuFigure(*figure, colors->GetPlayerColor(static_cast<int>(i)), std::nullopt);
    }
  }
}

}  // namespace game
