#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "services/net/RpcCall.h"

namespace net {

class RoomSession;

// An entity's identity in a room: the view id every device knows it by, who
// owns it, and the remote procedures its components answer. Instanced
// entities get their view from the room session; an entity that is part of
// a scene (the match controller, a pickup) carries a sceneViewKey that names
// it alike on every device, and the room's first player registers it.
class NetworkView : public engine::Component {
 public:
  ViewId viewId = 0;              // 0 until the room session binds the view
  ActorNumber owner = kNoActor;   // the creating player; kNoActor for a room object
  bool isRoomObject = false;
  std::string templateName;       // the template it was instanced from; empty for a scene view
  std::string sceneViewKey;       // set in the scene for scene views, unique in the scene
  // Components that implement StateObserver and write or read the view's
  // state stream, in this order.
  std::vector<engine::Ref<engine::Component>> observed;

  bool IsBound() const { return viewId != 0 && session_; }
  // This device controls the view: it owns it, or it is a room object and
  // this device is the master client.
  bool IsMine() const;
  // The player that controls the view now; kNoActor when unbound.
  ActorNumber Controller() const;

  // Makes target's method the receiver of the procedure on this view. The
  // method takes the procedure's arguments with their game types (int,
  // float, bool, engine::Vec3, engine::Quat, std::vector<int>) and answers
  // kAccepted or a refusal. Calls with other arguments are refused before
  // the method runs. A later registration of the same name replaces it.
  template <class C, class... Args>
  void RegisterRpc(const RpcDescriptor& procedure, C& target, RpcRefusal (C::*method)(Args...)) {
    engine::Ref<C> handle(target);
    Register(procedure, [handle, method](std::span<const Value> values) -> RpcRefusal {
      if (!MatchesArgs<Args...>(values)) return "wrong arguments";
      C* receiver = handle.get();
      if (receiver == nullptr) return kAccepted;  // its component is gone: nothing to do
      return CallWithValues<Args...>([receiver, method](auto&&... a) { return (receiver->*method)(a...); },
                                     values, std::index_sequence_for<Args...>{});
    });
  }

  // Sends the procedure to its target group. False when the view is
  // not bound or the service refuses the call.
  template <class... Args>
  bool Rpc(const RpcDescriptor& procedure, const Args&... args) {
    const std::vector<Value> values = ToWireValues(args...);
    return Send(procedure, kNoActor, values);
  }
  // Sends the procedure to one player only.
  template <class... Args>
  bool RpcToPlayer(const RpcDescriptor& procedure, ActorNumber actor, const Args&... args) {
    const std::vector<Value> values = ToWireValues(args...);
    return Send(procedure, actor, values);
  }

  // The call being handled inside a receiving method; outside one, a call
  // of this device's own code.
  const RpcCall& CurrentCall() const { return currentCall_; }

  // For the room session.
  const RpcDescriptor* FindRpc(std::string_view name) const;
  RpcRefusal Invoke(std::string_view name, std::span<const Value> args, const RpcCall& call);
  void Bind(RoomSession& session, ViewId id, ActorNumber ownerActor, bool roomObject);
  void Unbind();

  void OnDestroy() override;

 private:
  struct Handler {
    RpcDescriptor procedure;
    std::function<RpcRefusal(std::span<const Value>)> call;
  };
  void Register(const RpcDescriptor& procedure, std::function<RpcRefusal(std::span<const Value>)> call);
  bool Send(const RpcDescriptor& procedure, ActorNumber toActor, std::span<const Value> values);

  std::vector<Handler> handlers_;  // a few per view, searched by name
  engine::Ref<RoomSession> session_;
  RpcCall currentCall_{kNoActor, 0.0, false, true};
};

}  // namespace net
