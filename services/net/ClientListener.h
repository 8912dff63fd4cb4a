#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "server/protocol/Types.h"

namespace net {

using protocol::ActorNumber;
using protocol::DisconnectCause;
using protocol::IntArray;
using protocol::JoinFailCause;
using protocol::kNoActor;
using protocol::RefusalReason;
using protocol::Quat;
using protocol::RpcTarget;
using protocol::Value;
using protocol::ValueKind;
using protocol::Vec3;
using protocol::ViewId;

// A network view as this client knows it.
struct ViewInfo {
  ViewId id = 0;
  std::string templateName;
  ActorNumber owner = kNoActor;  // kNoActor: a room object, controlled by the master client
  std::uint8_t group = 0;
  Vec3 position;                 // where it was instanced
  Quat rotation;
  double serverTimeSeconds = 0.0;  // when it was instanced

  bool IsRoomObject() const { return owner == kNoActor; }
  ActorNumber Creator() const { return protocol::CreatorOfView(id); }
};

// A remote procedure to run. Everything it points to is valid only during
// the callback.
struct RpcMessage {
  ViewId viewId = 0;
  std::string_view procedureName;
  std::span<const Value> args;
  ActorNumber sender = kNoActor;
  double serverTimeSeconds = 0.0;  // stamped by the service, or now for a local "All" call
};

// One state of a view's stream, as its controller wrote it.
struct StateMessage {
  ViewId viewId = 0;
  ActorNumber sender = kNoActor;
  double serverTimeSeconds = 0.0;
  std::span<const Value> values;
};

// Messages of this client that the service dropped, told at most once per
// reason and interval.
struct Refusal {
  RefusalReason reason = RefusalReason::Malformed;
  std::uint32_t count = 0;   // refused since the last notice of this reason
  std::uint8_t opcode = 0;   // of the latest one (protocol::Opcode); 0 when unreadable
};

// What the client library reports. All calls come from Client::Service(),
// on the caller's thread, except OnRpc for an "All" target, which runs
// inside Client::SendRpc so that the sender executes it at once. A listener
// may call back into the client from any of these.
class ClientListener {
 public:
  virtual ~ClientListener() = default;

  virtual void OnConnected() {}
  virtual void OnConnectionFailed(DisconnectCause /*cause*/) {}
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}

  virtual void OnJoinedRoom() {}
  virtual void OnJoinRandomFailed(JoinFailCause /*cause*/) {}
  virtual void OnCreateRoomFailed(JoinFailCause /*cause*/) {}
  virtual void OnJoinRoomFailed(JoinFailCause /*cause*/) {}
  // Back in the room after Client::RejoinRoom, under the old actor number;
  // the room's views, this player's own among them, come through
  // OnInstantiate right after, as on a first join. Make new views from the
  // next frame on, once they are known, so that a new view's id cannot meet
  // one of the player's old views.
  virtual void OnRejoinedRoom() {}
  // The client is connected and in no room.
  virtual void OnRejoinFailed(JoinFailCause /*cause*/) {}
  virtual void OnPlayerEntered(ActorNumber /*actor*/) {}
  // The player's own views were reported destroyed just before. After
  // OnPlayerInactive this comes when its time-to-live ran out.
  virtual void OnPlayerLeft(ActorNumber /*actor*/, bool /*inactive*/) {}
  // The player dropped or left asking to keep its place: it keeps its actor
  // number and views for the room's player time-to-live, but hears nothing.
  virtual void OnPlayerInactive(ActorNumber /*actor*/) {}
  virtual void OnPlayerRejoined(ActorNumber /*actor*/) {}
  virtual void OnMasterClientSwitched(ActorNumber /*newMaster*/) {}

  // Another player's instancing, or, on joining, every view in the room.
  virtual void OnInstantiate(const ViewInfo& /*view*/) {}
  // A view removed by another player or gone with its owner. A view this
  // client destroys itself is not reported.
  virtual void OnViewDestroyed(ViewId /*viewId*/) {}
  virtual void OnRpc(const RpcMessage& /*message*/) {}

  // At the send rate, for each streamed view this client controls: append
  // the state to send (nothing appended sends nothing).
  virtual void OnWriteState(ViewId /*viewId*/, std::vector<Value>& /*values*/) {}
  // A newer state of a view that another client controls.
  virtual void OnState(const StateMessage& /*message*/) {}

  // The service dropped some of this client's messages.
  virtual void OnRefused(const Refusal& /*refusal*/) {}
};

}  // namespace net
