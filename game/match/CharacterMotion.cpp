#include "game/match/CharacterMotion.h"

namespace game {

namespace {
constexpr float kFirstBotSwitchMinSeconds = 3.0f;
constexpr float kFirstBotSwitchMaxSeconds = 8.0f;
constexpr float kNextBotSwitchMinSeconds = 1.0f;
constexpr float kNextBotSwitchMaxSeconds = 6.0f;
}  // namespace

float FirstBotSwitchWaitSeconds(engine::Random& random) {
  return random.Range(kFirstBotSwitchMinSeconds, kFirstBotSwitchMaxSeconds);
}

float NextBotSwitchWaitSeconds(engine::Random& random) {
  return random.Range(kNextBotSwitchMinSeconds, kNextBotSwitchMaxSeconds);
}

}  // namespace game
