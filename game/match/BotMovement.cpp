#include "game/match/BotMovement.h"

#include "engine/Runtime.h"
#include "game/match/PlayerMovement.h"
#include "game/online/PlayerMovementOnline.h"

namespace game {

namespace {
constexpr float kFirstAttemptMinSeconds = 3.0f;
constexpr float kFirstAttemptMaxSeconds = 8.0f;
constexpr float kNextAttemptMinSeconds = 1.0f;
constexpr float kNextAttemptMaxSeconds = 6.0f;
}  // namespace

void BotMovement::Start() { switchGravityT = runtime().random().Range(kFirstAttemptMinSeconds, kFirstAttemptMaxSeconds); }

void BotMovement::Update() {
  switchGravityT -= runtime().time().DeltaTime();
  if (switchGravityT > 0.0f) return;
  if (PlayerMovement* character = entity().GetComponent<PlayerMovement>()) character->SwitchGravity();
  if (PlayerMovementOnline* online = entity().GetComponent<PlayerMovementOnline>()) online->SwitchGravity();
  switchGravityT = runtime().random().Range(kNextAttemptMinSeconds, kNextAttemptMaxSeconds);
}

}  // namespace game
