/*
 * Keeps the chosen number of players and redraws the preview figures from it. An arrow press
 * changes the count within its bounds, and SaveAndShow then stores it, copies it to the settings
 * registry and redraws. At start the count comes from the store instead, and the figures keep
 * their entrance. Each redraw reads the bot settings anew, so code that changes a setting can call
 * VisualizeSelectedPlayers to show it.
 */
#include "game/menu/PlayerSelection.h"

#include <algorithm>
#include <string>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/TextLabel.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/ColorManager.h"
#include "game/menu/MenuFigure.h"
#include "game/menu/MenuPlayerTeamParticleController.h"
#include "game/menu/SavedChoice.h"

namespace game {

namespace {

const engine::Color kBotColor = engine::Color::White();
const engine::Color kHiddenColor = engine::Color::White().WithAlpha(0.0f);

}  // namespace

// The first rule that fits wins, so a human's seat is not shown as a bot. With 3 players, bots on
// and a fill of 5, seats 0 to 2 are human, 3 and 4 are bots and the rest are empty. With 1 player
// and bots off, seat 1 is still a bot.
PlayerSelection::SeatShown PlayerSelection::ShownAs(int seat, int playerCount, bool botsOn, int fill) {
  if (seat < playerCount) return SeatShown::Human;
  if (botsOn && seat < fill) return SeatShown::Bot;
  if (playerCount == 1 && seat == 1) return SeatShown::Bot;
  return SeatShown::Empty;
}

void PlayerSelection::Start() {
  const SavedInt saved =
      ReadSavedInt(runtime().preferences(), runtime().log(), kPlayerCountKey, 1, minPlayers, maxPlayers);
  playerCount = saved.value;
  // Written back only after a refusal; a key that was absent stays absent until an arrow is
  // pressed.
  if (saved.repaired) runtime().preferences().SetInt(kPlayerCountKey, playerCount);
  VisualizeSelectedPlayers();
  if (PlayerCountManager* settings = PlayerCountManager::instance.get()) settings->playerCount = playerCount;
}

void PlayerSelection::IncreasePlayers() {
  playerCount = std::min(maxPlayers, playerCount + 1);
  SaveAndShow();
}

void PlayerSelection::DecreasePlayers() {
  playerCount = std::max(minPlayers, playerCount - 1);
  SaveAndShow();
}

void PlayerSelection::SaveAndShow() {
  runtime().preferences().SetInt(kPlayerCountKey, playerCount);
  if (PlayerCountManager* settings = PlayerCountManager::instance.get()) settings->playerCount = playerCount;
  VisualizeSelectedPlayers();
  ForceMenuPlayersVisibility();
}

void PlayerSelection::VisualizeSelectedPlayers() {
  const PlayerCountManager* settings = PlayerCountManager::instance.get();
  const bool botsOn = settings && settings->botEnabled;
  // Without a registry there are no bots except the one beside a lone player.
  const int fill = settings ? settings->minPlayersBotFillCount : 0;
  const ColorManager* colors = ColorManager::instance.get();

  for (size_t i = 0; i < menuPlayers.size(); ++i) {
    engine::Entity* figure = menuPlayers[i].get();
    if (!figure) continue;
    const int seatIndex = static_cast<int>(i);
    const SeatShown seat = ShownAs(seatIndex, playerCount, botsOn, fill);

    engine::Animator* animator = figure->GetComponent<engine::Animator>();
    switch (seat) {
      case SeatShown::Human:
        TintMenuFigure(*figure, colors ? colors->GetPlayerColor(seatIndex) : kBotColor, kBotColor);
        break;
      case SeatShown::Bot:
        TintMenuFigure(*figure, kBotColor, kBotColor);
        break;
      case SeatShown::Empty:
        // The figure of an empty seat stays active and is only made fully transparent, so a later
        // redraw can bring it back with a tint alone.
        TintMenuFigure(*figure, kHiddenColor, kHiddenColor);
        break;
    }
    if (animator) animator->SetEnabled(seat != SeatShown::Empty);
    if (auto* team = figure->GetComponent<MenuPlayerTeamParticleController>()) team->ShowOrHideParticles();
  }

  if (engine::TextLabel* label = playerTextLabel.get()) {
    label->text = std::to_string(playerCount) + (playerCount == 1 ? " Player" : " Players");
  }
}

void PlayerSelection::ForceMenuPlayersVisibility() {
  for (const engine::Ref<engine::Entity>& figure : menuPlayers) {
    if (!figure) continue;
    if (auto* animator = figure->GetComponent<engine::Animator>()) animator->SetBool(kQuickAppearFlag, true);
  }
}

}  // namespace game
