/*
 * Draws one row of the results panel through references set in the scene, testing each before use,
 * so an unset one leaves only its own part undrawn. SetMyColor has to run before SetPlaceText,
 * because the place label takes its colour from the stored myID; the panel fills its rows in that
 * order.
 */
#include "game/match/StatisticsPlayerData_UI.h"

#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Image.h"
#include "game/menu/ColorManager.h"

namespace game {

void StatisticsPlayerData_UI::SetMyColor(int playerID) {
  myID = playerID;
  const engine::Color color = PlayerColorAndWhiteForBots(playerID);
  if (engine::TextLabel* label = scoreText.get()) label->color = color;
  if (engine::Image* image = playerImage.get()) image->color = color;
}

void StatisticsPlayerData_UI::HidePlayer() { entity().SetActive(false); }

void StatisticsPlayerData_UI::SetScore(int score) {
  if (engine::TextLabel* label = scoreText.get()) label->text = std::to_string(score);
}

void StatisticsPlayerData_UI::SetPlaceText(int place) {
  engine::TextLabel* label = placeText.get();
  if (!label) return;
  label->text = std::to_string(place) + ".";
  label->color = PlayerColorAndWhiteForBots(myID);
}

void StatisticsPlayerData_UI::SpawnVictimInKillsPanel(int victimID) {
  engine::Entity* row = killsPanel.get();
  if (!row) return;
  engine::Entity* icon = runtime().Instantiate(miniPlayerTemplate);
  if (!icon) return;
  // The template's placement becomes its place in the row, not a world
  // position; the row's layout puts the icons side by side.
  icon->SetParent(row, false);
  // The icon is already in the row here, so a negative id still adds one; only the tint is
  // skipped.
  if (victimID < 0) return;
  if (engine::Image* image = icon->GetComponentInChildren<engine::Image>()) image->color = PlayerColorAndWhiteForBots(victimID);
}

}  // namespace game
