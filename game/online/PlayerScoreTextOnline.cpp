/*
 * Writes one seat's score into the text label on its own entity, looking the label up on every
 * call and doing nothing to it when there is none. Start sets colour and bare score, then hides
 * the label; EnableText shows it and lets UpdateScore add the lives read from the match
 * controller.
 */
#include "game/online/PlayerScoreTextOnline.h"

#include <string>

#include "engine/Entity.h"
#include "engine/render/TextLabel.h"
#include "game/online/ColorManagerOnline.h"
#include "game/online/DeathManagerOnline.h"

namespace game {

engine::TextLabel* PlayerScoreTextOnline::Label() const { return entity().GetComponent<engine::TextLabel>(); }

void PlayerScoreTextOnline::Start() {
  if (engine::TextLabel* label = Label()) {
    label->color = ColorManagerOnline::instance ? ColorManagerOnline::instance->GetPlayerColor(playerID)
                                                : engine::Color::White();
    label->text = std::to_string(myScore);
  }
  DeactivateText();
}

void PlayerScoreTextOnline::DeactivateText() {
  if (engine::TextLabel* label = Label()) label->SetEnabled(false);
}

void PlayerScoreTextOnline::EnableText() {
  if (engine::TextLabel* label = Label()) label->SetEnabled(true);
  UpdateScore();
}

void PlayerScoreTextOnline::UpdateScore() {
  const DeathManagerOnline* match = DeathManagerOnline::instance.get();
  // Without a match or a valid seat the old text stays. The negative test must come before the
  // cast to size_t below, which would turn -1 into a huge index.
  if (!match || playerID < 0 || playerID >= static_cast<int>(match->livesLeft.size())) return;
  if (engine::TextLabel* label = Label()) {
    label->text = std::to_string(myScore) + "(" + std::to_string(match->livesLeft[static_cast<size_t>(playerID)]) + ")";
  }
}

void PlayerScoreTextOnline::EmptyScore() {
  if (engine::TextLabel* label = Label()) label->text.clear();
}

}  // namespace game
