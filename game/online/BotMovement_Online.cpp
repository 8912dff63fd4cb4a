#include "game/online/BotMovement_Online.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "game/online/PlayerMovementOnline.h"
#include "services/net/RoomSession.h"

namespace game {

namespace {
constexpr float kFirstAttemptMinSeconds = 3.0f;
constexpr float kFirstAttemptMaxSeconds = 8.0f;
constexpr float kNextAttemptMinSeconds = 1.0f;
constexpr float kNextAttemptMaxSeconds = 6.0f;
}  // namespace

void BotMovement_Online::Start() {
  switchGravityT = runtime().random().Range(kFirstAttemptMinSeconds, kFirstAttemptMaxSeconds);
}

void BotMovement_Online::Update() {
  if (!net::RoomSession::instance || !net::RoomSession::instance->IsMasterClient()) return;
  switchGravityT -= runtime().time().DeltaTime();
  if (switchGravityT > 0.0f) return;
  if (PlayerMovementOnline* character = entity().GetComponent<PlayerMovementOnline>()) character->SwitchGravity();
  switchGravityT = runtime().random().Range(kNextAttemptMinSeconds, kNextAttemptMaxSeconds);
}

}  // namespace game
