/*
 * Holds the character steps that need no template: putting up a text and drawing a bot's random
 * waits.
 */
#include "game/match/CharacterMotion.h"

#include "engine/Entity.h"
#include "engine/render/TextLabel.h"

namespace game {

namespace {
// The first wait is drawn between 3 and 8 seconds, later ones between 1 and 6, so a later wait can
// still exceed the first.
constexpr float kFirstBotSwitchMinSeconds = 3.0f;
constexpr float kFirstBotSwitchMaxSeconds = 8.0f;
constexpr float kNextBotSwitchMinSeconds = 1.0f;
constexpr float kNextBotSwitchMaxSeconds = 6.0f;
}  // namespace

void ShowCharacterText(engine::Runtime& runtime, const std::string& textTemplate, engine::Vec3 position,
                       float rotationDegrees, engine::Color color, const std::string& text) {
  engine::Entity* shown = runtime.Instantiate(textTemplate, position, rotationDegrees);
  // Covers both a template that made nothing and one without a label; in the second case the
  // created entity stays, unchanged.
  engine::TextLabel* label = shown ? shown->GetComponentInChildren<engine::TextLabel>() : nullptr;
  if (label == nullptr) return;
  label->color = color;
  label->text = text;
}

float FirstBotSwitchWaitSeconds(engine::Random& random) {
  return random.Range(kFirstBotSwitchMinSeconds, kFirstBotSwitchMaxSeconds);
}

float NextBotSwitchWaitSeconds(engine::Random& random) {
  return random.Range(kNextBotSwitchMinSeconds, kNextBotSwitchMaxSeconds);
}

}  // namespace game
