/*
 * Runs a pickup on one number, bonusReadyT: Update raises it to 1 and scales the pickup with it,
 * and a collection sets it back to 0. A touch does not apply the effect itself but sends an RPC
 * with the character's player ID, and RPCCollectBonus resets the pickup and rewards that
 * character. RPCSetSize brings a newcomer's copy to the sender's readiness.
 */
#include "game/online/SpeedBonusOnline.h"

#include <algorithm>
#include <cmath>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "game/online/DeathManagerOnline.h"
#include "game/online/OnlineMessages.h"
#include "game/online/PlayerMovementOnline.h"
#include "services/net/NetworkView.h"

namespace game {

namespace {
// Readiness grows a frame's worth past 1 before it stops.
constexpr float kMaxReadiness = 2.0f;
}

void SpeedBonusOnline::Awake() {
  myView_ = entity().GetComponent<net::NetworkView>();
  if (net::NetworkView* view = myView_.get()) {
    view->RegisterRpc(kRPCCollectBonus, *this, &SpeedBonusOnline::RPCCollectBonus);
    view->RegisterRpc(kRPCSetSize, *this, &SpeedBonusOnline::RPCSetSize);
  }
}

void SpeedBonusOnline::Start() {
  // The scene's scale must be taken before Update first changes it, since it is the size the
  // pickup grows back to.
  initialSize = transform().localScale;
  smallSize = {0.0f, 0.0f, 0.0f};
}

void SpeedBonusOnline::Update() {
  if (bonusReadyT >= 1.0f) return;
  // With timeToReadyUp at 3, a frame of 0.03 s adds 0.01, so about 100 such frames make the pickup
  // ready again.
  bonusReadyT += runtime().time().DeltaTime() / timeToReadyUp;
  transform().localScale = engine::Lerp(smallSize, initialSize, std::clamp(bonusReadyT, 0.0f, 1.0f));
  // Reached once per regrowth: the guard at the top returns from the next frame on.
  if (bonusReadyT >= 1.0f && !bonusReadyParticles.empty()) {
    runtime().Instantiate(bonusReadyParticles, transform().Position(), 0.0f);
  }
}

void SpeedBonusOnline::OnTriggerEnter(engine::Collider& collision) {
  if (collision.entity().tag != "Player" || bonusReadyT < 1.0f) return;
  const PlayerMovementOnline* character = collision.entity().GetComponent<PlayerMovementOnline>();
  if (character == nullptr) return;
  if (net::NetworkView* view = myView_.get()) view->Rpc(kRPCCollectBonus, character->playerID);
}

net::RpcRefusal SpeedBonusOnline::RPCCollectBonus(int playerID) {
  // Reset before the search, so the pickup is used up even when no character here has that ID.
  bonusReadyT = 0.0f;
  PlayerMovementOnline* collector = nullptr;
  for (PlayerMovementOnline* character : runtime().FindAll<PlayerMovementOnline>()) {
    if (character->playerID == playerID) collector = character;
  }
  if (collector) {
    switch (myBonusType) {
      case BonusType::Speed:
        // The routine is started on the character, not on the pickup, because it is the
        // character's state that is changed and later restored.
        collector->StartRoutine(collector->AddSpeedAndTakeAwayAgain(bonusSpeedValue, time));
        break;
      case BonusType::Shield:
        collector->StartRoutine(collector->AddShieldTimeAndTakeAwayAgain(time));
        break;
      case BonusType::Life:
        if (DeathManagerOnline* match = DeathManagerOnline::instance.get()) match->AddPlayerLife(collector->playerID, 1);
        break;
    }
  }
  if (!collectBonusParticles.empty()) runtime().Instantiate(collectBonusParticles, transform().Position(), 0.0f);
  return net::kAccepted;
}

net::RpcRefusal SpeedBonusOnline::RPCSetSize(float readyT) {
  // The finite test is needed because NaN fails both range comparisons and would otherwise be
  // stored, after which readiness could never reach 1.
  if (!std::isfinite(readyT) || readyT < 0.0f || readyT > kMaxReadiness) return "a readiness out of range";
  bonusReadyT = readyT;
  return net::kAccepted;
}

void SpeedBonusOnline::OnPlayerEnteredRoom(net::ActorNumber actor) {
  if (net::NetworkView* view = myView_.get()) view->RpcToPlayer(kRPCSetSize, actor, bonusReadyT);
}

}  // namespace game
