/*
 * Keeps one seat's overlay label in step with the match, taking scores from the statistics
 * registry and remaining lives from the match controller. Start colours the label, hides it and
 * subscribes to score changes. EnableText shows it and refreshes at once, because UpdateScore
 * drops a notification that arrives while the label is hidden. OnDestroy unsubscribes from the
 * same registry object that Start used.
 */
#include "game/match/PlayerScoreText.h"

#include <string>

#include "engine/Entity.h"
#include "engine/render/TextLabel.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/StatisticsManager.h"
#include "game/menu/ColorManager.h"

namespace game {

namespace {

bool IsIndexOf(const std::vector<int>& table, int index) {
  return index >= 0 && index < static_cast<int>(table.size());
}

}  // namespace

engine::TextLabel* PlayerScoreText::Label() {
  // Looked up on first use and again if the reference is empty, so callers need no set order; they
  // must still handle null.
  if (!label_) label_ = entity().GetComponent<engine::TextLabel>();
  return label_.get();
}

void PlayerScoreText::Start() {
  engine::TextLabel* label = Label();
  StatisticsManager* stats = StatisticsManager::Instance.get();
  if (label) {
    label->color = ColorManager::instance ? ColorManager::instance->GetPlayerColorAndWhiteForBots(playerID)
                                          : engine::Color::White();
    if (stats && IsIndexOf(stats->playerScores, playerID)) {
      label->text = std::to_string(stats->playerScores[static_cast<size_t>(playerID)]);
    }
  }
  DeactivateText();
  if (stats) {
    // The handler captures a Ref instead of the bare pointer, so a notification that comes after
    // this label is gone does nothing.
    engine::Ref<PlayerScoreText> self(this);
    scoreSubscription_ = stats->onPlayerScoreChanged.Subscribe([self] {
      if (self) self->UpdateScore();
    });
    subscribedTo_ = stats;
  }
}

void PlayerScoreText::OnDestroy() {
  if (StatisticsManager* stats = subscribedTo_.get()) stats->onPlayerScoreChanged.Unsubscribe(scoreSubscription_);
  subscribedTo_.Reset();
}

void PlayerScoreText::DeactivateText() {
  if (engine::TextLabel* label = Label()) label->SetEnabled(false);
  isEnabled = false;
}

void PlayerScoreText::EnableText() {
  if (engine::TextLabel* label = Label()) label->SetEnabled(true);
  isEnabled = true;
  UpdateScore();
}

void PlayerScoreText::UpdateScore() {
  if (playerID < 0 || !isEnabled) return;
  const DeathManager* match = DeathManager::instance.get();
  // The lives table gates both modes: without an entry there, the score is not refreshed either.
  if (!match || !IsIndexOf(match->livesLeft, playerID)) return;
  engine::TextLabel* label = Label();
  if (!label) return;

  const PlayerCountManager* settings = PlayerCountManager::instance.get();
  if (settings && settings->selectedPlayMode == PlayModeSelection::Lives) {
    const int lives = match->livesLeft[static_cast<size_t>(playerID)];
    // 1 gives "1 life", while 0 and 3 give "0 lives" and "3 lives".
    label->text = std::to_string(lives) + (lives == 1 ? " life" : " lives");
    return;
  }
  const StatisticsManager* stats = StatisticsManager::Instance.get();
  if (!stats || !IsIndexOf(stats->playerScores, playerID)) return;
  label->text = std::to_string(stats->playerScores[static_cast<size_t>(playerID)]);
}

}  // namespace game
