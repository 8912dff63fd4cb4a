/*
 * Keeps what a view knows of its place in a room and a small table of procedures, searched by
 * name. Outgoing calls pass through Send to the room session; incoming ones come back from the
 * session through FindRpc and Invoke. Unbound, a view has id 0, sends nothing and belongs to no
 * one.
 */
#include "services/net/NetworkView.h"

#include <cstring>

#include "services/net/RoomSession.h"

namespace net {

bool NetworkView::IsMine() const {
  const RoomSession* session = session_.get();
  return viewId != 0 && session != nullptr && session->InRoom() && Controller() == session->LocalActor();
}

ActorNumber NetworkView::Controller() const {
  const RoomSession* session = session_.get();
  if (viewId == 0 || session == nullptr) return kNoActor;
  // A room object's controller is looked up at each call, so a change of master client moves
  // control without binding the view again.
  return isRoomObject ? session->MasterClient() : owner;
}

void NetworkView::Register(const RpcDescriptor& procedure, std::function<RpcRefusal(std::span<const Value>)> call) {
  for (Handler& handler : handlers_) {
    if (std::strcmp(handler.procedure.name, procedure.name) == 0) {
      handler = {procedure, std::move(call)};
      return;
    }
  }
  handlers_.push_back({procedure, std::move(call)});
}

const RpcDescriptor* NetworkView::FindRpc(std::string_view name) const {
  for (const Handler& handler : handlers_) {
    if (name == handler.procedure.name) return &handler.procedure;
  }
  return nullptr;
}

RpcRefusal NetworkView::Invoke(std::string_view name, std::span<const Value> args, const RpcCall& call) {
  for (const Handler& handler : handlers_) {
    if (name != handler.procedure.name) continue;
    // A copy: the handler may register procedures, or destroy this entity.
    const auto run = handler.call;
    // Handlers can nest, as when one sends an "All" call that runs here at once; the outer call is
    // put back so CurrentCall is right again for the rest of the outer handler.
    const RpcCall outer = currentCall_;
    currentCall_ = call;
    const RpcRefusal refusal = run(args);
    currentCall_ = outer;
    return refusal;
  }
  return "no such procedure on this view";
}

void NetworkView::Bind(RoomSession& session, ViewId id, ActorNumber ownerActor, bool roomObject) {
  session_ = session;
  viewId = id;
  owner = roomObject ? kNoActor : ownerActor;
  isRoomObject = roomObject;
}

void NetworkView::Unbind() {
  viewId = 0;
  session_.Reset();
}

bool NetworkView::Send(const RpcDescriptor& procedure, ActorNumber toActor, std::span<const Value> values) {
  RoomSession* session = session_.get();
  if (viewId == 0 || session == nullptr) return false;
  if (toActor != kNoActor) return session->SendRpcToPlayer(viewId, procedure.name, toActor, values);
  return session->SendRpc(viewId, procedure.name, procedure.target, values);
}

void NetworkView::OnDestroy() {
  // Forget looks the view up by its id, so it must come before Unbind sets that to 0.
  if (RoomSession* session = session_.get()) session->Forget(*this);
  Unbind();
}

}  // namespace net
