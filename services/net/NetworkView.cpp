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
  return isRoomObject ? session->MasterClient() : owner;
}

void NetworkView::Register(const RpcSpec& spec, std::function<RpcRefusal(std::span<const Value>)> call) {
  for (Handler& handler : handlers_) {
    if (std::strcmp(handler.spec.name, spec.name) == 0) {
      handler = {spec, std::move(call)};
      return;
    }
  }
  handlers_.push_back({spec, std::move(call)});
}

const RpcSpec* NetworkView::FindRpc(std::string_view name) const {
  for (const Handler& handler : handlers_) {
    if (name == handler.spec.name) return &handler.spec;
  }
  return nullptr;
}

RpcRefusal NetworkView::Invoke(std::string_view name, std::span<const Value> args, const RpcCall& call) {
  for (const Handler& handler : handlers_) {
    if (name != handler.spec.name) continue;
    // A copy: the handler may register procedures, or destroy this entity.
    const auto run = handler.call;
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

bool NetworkView::Send(const RpcSpec& spec, ActorNumber toActor, std::span<const Value> values) {
  RoomSession* session = session_.get();
  if (viewId == 0 || session == nullptr) return false;
  if (toActor != kNoActor) return session->SendRpcToPlayer(viewId, spec.name, toActor, values);
  return session->SendRpc(viewId, spec.name, spec.target, values);
}

void NetworkView::OnDestroy() {
  if (RoomSession* session = session_.get()) session->Forget(*this);
  Unbind();
}

}  // namespace net
