/*
 * Rewrites the label's text each frame from the match controller's remaining time.
 */
#include "game/match/MatchClockText.h"

#include <cmath>
#include <cstdio>

#include "engine/Entity.h"
#include "engine/render/TextLabel.h"
#include "game/match/DeathManager.h"

namespace game {

void MatchClockText::Update() {
  auto* label = entity().GetComponent<engine::TextLabel>();
  if (!label) return;
  const DeathManager* match = DeathManager::instance.get();
  if (!match || !match->isTimedGame || match->gameHasEnded || match->timeLeft <= handOverSeconds) {
    label->text.clear();
    return;
  }
  // Rounding up keeps a second on show until it has fully passed: 59.2 seconds left gives 60,
  // shown as 1:00.
  const int seconds = static_cast<int>(std::ceil(match->timeLeft));
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
  label->text = text;
}

}  // namespace game
