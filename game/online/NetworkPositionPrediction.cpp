/*
 * Lets the master client broadcast a character's placement and the other devices correct theirs by
 * it. Update is the sender on the master and a silence watch elsewhere; UpdatePositionRoationScale
 * is the receiver and restarts that watch through lastSynchronizationTime. If the watch runs out,
 * CheckNewMasterClient picks the next master from the room's player list.
 */
#include "game/online/NetworkPositionPrediction.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "game/online/NetworkChecks.h"
#include "game/online/OnlineMessages.h"
#include "services/net/NetworkView.h"
#include "services/net/RoomSession.h"

namespace game {

namespace {
constexpr int kRareSnapPercent = 10;
}

void NetworkPositionPrediction::Awake() {
  myView_ = entity().GetComponent<net::NetworkView>();
  if (net::NetworkView* view = myView_.get()) {
    view->RegisterRpc(kUpdatePositionRoationScale, *this, &NetworkPositionPrediction::UpdatePositionRoationScale);
  }
}

// The silence is counted from here; a start value of 0 could look like a timeout at once.
void NetworkPositionPrediction::Start() { lastSynchronizationTime = runtime().time().GameTime(); }

void NetworkPositionPrediction::Update() {
  net::RoomSession* session = net::RoomSession::instance.get();
  net::NetworkView* view = myView_.get();
  if (!session || !view || !session->InRoom()) return;
  if (session->IsMasterClient()) {
    if (nextMessageT >= 1.0f) {
      // Subtracting 1 keeps the excess: a counter of 2.5 after a long frame sends in the next two
      // frames and leaves 0.5.
      nextMessageT -= 1.0f;
      view->Rpc(kUpdatePositionRoationScale, transform().Position(), transform().Rotation(), transform().localScale);
    } else {
      nextMessageT += runtime().time().DeltaTime() * updatesPerSecond;
    }
    return;
  }
  if (switchToMasterAfterTimeout_Time > 0.0f &&
      runtime().time().GameTime() - lastSynchronizationTime > switchToMasterAfterTimeout_Time) {
    CheckNewMasterClient();
  }
}

void NetworkPositionPrediction::CheckNewMasterClient() {
  net::RoomSession* session = net::RoomSession::instance.get();
  const net::NetworkView* view = myView_.get();
  if (!session || !view || view->isRoomObject || view->owner == net::kNoActor) return;
  const net::ActorNumber candidate = view->owner;
  const net::ActorNumber master = session->MasterClient();
  // Proposes this view's owner only if no lower-numbered player other than the present master
  // exists. With master 1 and players 2 and 3, the view of 3 gives up and the view of 2 proposes
  // 2, so devices with the same list agree.
  for (const net::ActorNumber player : session->Players()) {
    if (player < candidate && player != master) return;
  }
  session->SetMasterClient(candidate);
}

net::RpcRefusal NetworkPositionPrediction::UpdatePositionRoationScale(engine::Vec3 pos, engine::Quat rot,
                                                                   engine::Vec3 scal) {
  if (const net::RpcRefusal refusal = netcheck::Position(pos)) return refusal;
  if (const net::RpcRefusal refusal = netcheck::Rotation(rot)) return refusal;
  if (const net::RpcRefusal refusal = netcheck::Scale(scal)) return refusal;
  engine::Transform& t = transform();
  const net::RoomSession* session = net::RoomSession::instance.get();
  if (session && session->IsMasterClient()) {
    // The role moved here while the broadcast travelled.
    t.SetPosition(pos);
    t.SetRotation(rot);
    t.localScale = scal;
  }
  // Reached only by calls that passed the checks, so a refused one does not count as a sign of
  // life from the master.
  lastSynchronizationTime = runtime().time().GameTime();
  realPosition = pos;
  realScale = scal;
  t.localScale = realScale;
  if (engine::Distance(t.Position(), realPosition) > kSnapUnits) t.SetPosition(realPosition);
  const int roll = runtime().random().Range(0, 100);
  // Drift between the two thresholds is corrected in about one broadcast of ten: 2.5 units snap
  // above, 1.0 waits for a lucky roll, 0.2 stays.
  if (roll < kRareSnapPercent && engine::Distance(t.Position(), realPosition) > kToleratedUnits) {
    t.SetPosition(realPosition);
  }
  return net::kAccepted;
}

}  // namespace game
