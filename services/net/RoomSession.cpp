/*
 * Joins the scene to the room service's client: it owns the client, runs it from Update, and turns
 * its callbacks into bound views, procedure calls, state reads and notifications to the behaviours
 * in the scene. The map from view id to view is the shared state; each way into or out of a room
 * keeps it in step with the ids held by the views. Local instancing gets an id from the client
 * before it builds an entity, while instancing by others is checked first and then built. Incoming
 * messages that fail a check end in Refuse, which counts them and limits the log. An endpoint and
 * Connect come first, then a room, then instancing.
 */
#include "services/net/RoomSession.h"

#include <algorithm>
#include <cmath>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "services/net/NetworkBehaviour.h"
#include "services/net/NetworkView.h"
#include "services/net/StateObserver.h"

namespace net {

namespace {

constexpr double kRefusalLineIntervalSeconds = 1.0;  // real time, per message name
constexpr double kMasterRequestRepeatSeconds = 1.0;  // real time
constexpr std::string_view kStateStreamName = "state stream";
constexpr std::string_view kInstantiateName = "instantiate";

// Comparisons with NaN are false, so a NaN coordinate is rejected here just like an infinite or a
// distant one.
bool WithinWorld(const Vec3& v) {
  const float limit = RoomSession::kMaxCoordinate;
  return std::abs(v.x) <= limit && std::abs(v.y) <= limit && std::abs(v.z) <= limit;
}

// The rotation may come from another player. One that gives no finite angle becomes 0 degrees,
// whereas a bad position gets the whole instancing refused.
float ZDegrees(const Quat& q) {
  const engine::Quat rotation{q.x, q.y, q.z, q.w};
  const float degrees = rotation.ZDegrees();
  return std::isfinite(degrees) ? degrees : 0.0f;
}

}  // namespace

RoomSession& RoomSession::Ensure(engine::Runtime& runtime) {
  engine::Runtime::Scope scope(runtime);
  if (RoomSession* existing = instance.get()) return *existing;
  engine::Entity& entity = runtime.CreateEntity("RoomSession");
  // Loading another scene must not destroy this entity, because OnDestroy closes the connection.
  runtime.MarkDontDestroyOnLoad(entity);
  RoomSession& session = entity.AddComponent<RoomSession>();
  instance = &session;
  return session;
}

void RoomSession::SetEndpoint(std::string host, std::uint16_t port) {
  endpointHost_ = std::move(host);
  endpointPort_ = port;
  endpointPending_ = false;
}

// Clears the old host and port, so that no stale address remains while the new one is awaited;
// SetEndpoint ends the wait.
void RoomSession::SetEndpointPending() {
  endpointPending_ = true;
  endpointHost_.clear();
  endpointPort_ = 0;
}

void RoomSession::AllowNetworkTemplate(std::string templateName) { allowedTemplates_.insert(std::move(templateName)); }

bool RoomSession::Connect(std::string_view appVersion) {
  if (!HasEndpoint()) return false;
  // Made at the first Connect and kept through later disconnections until OnDestroy, so
  // clientSettings has to be filled in before that first call.
  if (!client_) client_ = std::make_unique<Client>(static_cast<ClientListener&>(*this), clientSettings);
  if (!client_->Connect(endpointHost_, endpointPort_, appVersion)) return false;
  connecting_ = true;
  return true;
}

void RoomSession::Disconnect() {
  if (!client_) return;
  // Ends every view's place in the room before the link goes. A later OnDisconnected unbinds
  // again, which does nothing on an empty map.
  UnbindAll();
  client_->Disconnect();
}

bool RoomSession::IsConnected() const { return client_ && client_->IsConnected(); }
bool RoomSession::JoinRandomRoom() {
  if (!client_ || !client_->JoinRandomRoom()) return false;
  MarkJoinRequest();
  return true;
}

bool RoomSession::CreateRoom(std::uint32_t maxPlayers) {
  // A player who leaves or drops leaves at once: nothing here comes back to
  // a kept place, and a character nobody plays any more should not linger.
  RoomOptions options;
  options.playerTtlSeconds = 0.0;
  if (!client_ || !client_->CreateRoom(maxPlayers, options)) return false;
  MarkJoinRequest();
  return true;
}

void RoomSession::MarkJoinRequest() {
  // Stamps are whole milliseconds, so one more keeps a stamp of the join's
  // own millisecond on the live side.
  constexpr double kStampSeconds = 0.001;
  // OnRpc takes calls stamped before this moment as replayed from the room's buffer. At server
  // time 100.000 with a round trip of 0.080 it is 100 - 0.040 - 0.001 = 99.959: a stamp of 99.958
  // is a replay, one of 99.959 is live.
  joinedAtServerSeconds_ = client_->ServerTime() - client_->RoundTripSeconds() / 2.0 - kStampSeconds;
}

bool RoomSession::LeaveRoom(bool becomeInactive) {
  // The client has to agree first; if it refuses, the views stay bound and nobody is notified.
  // Unbinding then precedes the notification, so behaviours hearing OnLeftRoom no longer find
  // bound views.
  if (!client_ || !client_->LeaveRoom(becomeInactive)) return false;
  UnbindAll();
  Notify([](NetworkBehaviour& b) { b.OnLeftRoom(); });
  return true;
}

bool RoomSession::InRoom() const { return client_ && client_->InRoom(); }
bool RoomSession::IsMasterClient() const { return client_ && client_->IsMasterClient(); }
ActorNumber RoomSession::LocalActor() const { return client_ ? client_->LocalActorNumber() : kNoActor; }
ActorNumber RoomSession::MasterClient() const { return client_ ? client_->MasterClientActor() : kNoActor; }

const std::vector<ActorNumber>& RoomSession::Players() const {
  // Lets the method return a valid reference even before a client exists.
  static const std::vector<ActorNumber> kNobody;
  return client_ ? client_->Players() : kNobody;
}

double RoomSession::ServerTime() const { return client_ ? client_->ServerTime() : 0.0; }

bool RoomSession::SetMasterClient(ActorNumber actor) {
  if (!client_ || !client_->InRoom()) return false;
  const double now = runtime().time().RealTime();
  // Repeating a request within a second reports success without sending again, so callers may ask
  // every frame. After a request for player 2 at 10.0, one at 10.4 is absorbed and one at 11.0 is
  // sent; a request for another player goes out at once.
  if (actor == lastMasterRequest_ && now - lastMasterRequestRealSeconds_ < kMasterRequestRepeatSeconds) return true;
  if (!client_->SetMasterClient(actor)) return false;
  lastMasterRequest_ = actor;
  lastMasterRequestRealSeconds_ = now;
  return true;
}

engine::Entity* RoomSession::Instantiate(std::string_view templateName, engine::Vec3 position,
                                         float rotationDegrees, std::uint8_t group) {
  return InstantiateAs(templateName, position, rotationDegrees, group, false);
}

engine::Entity* RoomSession::InstantiateRoomObject(std::string_view templateName, engine::Vec3 position,
                                                   float rotationDegrees, std::uint8_t group) {
  if (!IsMasterClient()) return nullptr;
  return InstantiateAs(templateName, position, rotationDegrees, group, true);
}

engine::Entity* RoomSession::InstantiateAs(std::string_view templateName, engine::Vec3 position,
                                           float rotationDegrees, std::uint8_t group, bool roomObject) {
  engine::Runtime& rt = runtime();
  if (!InRoom() || !rt.HasTemplate(templateName)) return nullptr;
  const engine::Quat rotation = engine::Quat::FromZDegrees(rotationDegrees);
  const Vec3 at{position.x, position.y, position.z};
  const Quat turn{rotation.x, rotation.y, rotation.z, rotation.w};
  // The service is asked before anything is built here, so a refusal leaves no entity to clean up.
  // An id of 0 means refused.
  const ViewId id = roomObject ? client_->InstantiateRoomObject(templateName, at, turn, group)
                               : client_->Instantiate(templateName, at, turn, group);
  if (id == 0) {
    rt.log().Error("the room service refused to instance \"" + std::string(templateName) + "\"");
    return nullptr;
  }
  engine::Entity* root = rt.Instantiate(templateName, position, rotationDegrees);
  NetworkView* view = root ? root->GetComponent<NetworkView>() : nullptr;
  if (view == nullptr) {
    rt.log().Error("template \"" + std::string(templateName) + "\" has no network view; not instanced");
    if (root) rt.Destroy(*root);
    // Takes the view back from the service, which has already accepted it; otherwise the room
    // would keep a view that has no entity on the device that made it.
    client_->Destroy(id);
    return nullptr;
  }
  view->templateName = templateName;
  // The local actor may be passed for a room object too, since Bind then stores kNoActor as the
  // owner.
  BindView(*view, id, LocalActor(), roomObject);
  return root;
}

bool RoomSession::Destroy(engine::Entity& entity) {
  NetworkView* view = entity.GetComponent<NetworkView>();
  if (view == nullptr || !view->IsBound() || !client_ || !client_->Destroy(view->viewId)) return false;
  // The id is needed for the erase, so this comes before Unbind sets it to 0. Unbind also drops
  // the view's session, so its own OnDestroy has nothing left to forget.
  views_.erase(view->viewId);
  view->Unbind();
  runtime().Destroy(entity);
  return true;
}

bool RoomSession::DestroyPlayerObjects(ActorNumber actor) {
  if (!client_ || !client_->DestroyPlayerViews(actor)) return false;
  // Collected first, because erasing from views_ inside the loop over it would invalidate the
  // iterator. Room objects have no owning player and are left alone.
  std::vector<NetworkView*> owned;
  for (const auto& [id, ref] : views_) {
    NetworkView* view = ref.get();
    if (view && !view->isRoomObject && view->owner == actor) owned.push_back(view);
  }
  for (NetworkView* view : owned) {
    views_.erase(view->viewId);
    view->Unbind();
    runtime().Destroy(view->entity());
  }
  return true;
}

NetworkView* RoomSession::FindView(ViewId viewId) const {
  const auto it = views_.find(viewId);
  return it == views_.end() ? nullptr : it->second.get();
}

bool RoomSession::SendRpc(ViewId viewId, std::string_view procedureName, RpcTarget target,
                          std::span<const Value> args) {
  return client_ && client_->SendRpc(viewId, procedureName, target, args);
}

bool RoomSession::SendRpcToPlayer(ViewId viewId, std::string_view procedureName, ActorNumber actor,
                                  std::span<const Value> args) {
  return client_ && client_->SendRpcToPlayer(viewId, procedureName, actor, args);
}

std::uint64_t RoomSession::RefusedMessages(std::string_view name) const {
  const auto it = refusedByName_.find(name);
  return it == refusedByName_.end() ? 0 : it->second.count;
}

std::uint64_t RoomSession::BytesSent() const { return client_ ? client_->BytesSent() : 0; }
std::uint64_t RoomSession::BytesReceived() const { return client_ ? client_->BytesReceived() : 0; }

void RoomSession::Forget(NetworkView& view) {
  const auto it = views_.find(view.viewId);
  // Erases the entry only if it still refers to this very view, as the id may since have been
  // bound to another one. An unbound view, with id 0, has no entry to find.
  if (it != views_.end() && it->second.get() == &view) views_.erase(it);
}

void RoomSession::Update() {
  if (client_) client_->Service();
}

void RoomSession::OnDestroy() {
  UnbindAll();
  client_.reset();  // closes the link at once
}

template <class F>
void RoomSession::Notify(F&& notify) {
  // Components may come and go in a notification; those removed meanwhile
  // read as not alive and are skipped (their memory lasts to the frame's end).
  for (NetworkBehaviour* behaviour : runtime().FindAll<NetworkBehaviour>()) {
    if (behaviour->IsActiveAndEnabled()) notify(*behaviour);
  }
}

void RoomSession::BindView(NetworkView& view, ViewId viewId, ActorNumber owner, bool roomObject) {
  view.Bind(*this, viewId, owner, roomObject);
  // Needs a live client and replaces an entry already held under this id.
  views_[viewId] = view;
  // The stream is switched on only here, so a view's observed list has to be filled before it is
  // bound; components added to an empty list later would not start it.
  if (!view.observed.empty()) client_->SetStateStream(viewId, true);
}

void RoomSession::BindSceneViews() {
  // Only the room's first player names the scene's views in the room; the
  // others bind theirs when those instancings reach them.
  for (NetworkView* view : runtime().FindAll<NetworkView>()) {
    // Skips ordinary views, which have no key, and scene views that already have an id, so running
    // this twice does not name a view twice.
    if (view->sceneViewKey.empty() || view->viewId != 0) continue;
    // The key travels as a template name behind the prefix. OnInstantiate on the other devices
    // strips the prefix and looks for the same key in its own scene.
    const std::string name = std::string(kSceneViewPrefix) + view->sceneViewKey;
    const engine::Vec3 p = view->transform().Position();
    const ViewId id = client_->InstantiateRoomObject(name, {p.x, p.y, p.z}, {});
    if (id == 0) {
      runtime().log().Error("the room service refused the scene's view \"" + view->sceneViewKey + "\"");
      // One refused view stays unbound, and the rest are still tried.
      continue;
    }
    BindView(*view, id, kNoActor, true);
  }
}

void RoomSession::UnbindAll() {
  for (auto& [id, ref] : views_) {
    if (NetworkView* view = ref.get()) view->Unbind();
  }
  views_.clear();
}

void RoomSession::OnConnected() {
  connecting_ = false;
  Notify([](NetworkBehaviour& b) { b.OnConnectedToMaster(); });
}

void RoomSession::OnConnectionFailed(DisconnectCause cause) {
  connecting_ = false;
  Notify([cause](NetworkBehaviour& b) { b.OnConnectionFailed(cause); });
}

void RoomSession::OnDisconnected(DisconnectCause cause) {
  connecting_ = false;
  UnbindAll();
  Notify([cause](NetworkBehaviour& b) { b.OnDisconnected(cause); });
}

void RoomSession::OnJoinedRoom() {
  // Being both master client and alone marks the player who has to name the scene's views. They
  // are bound before the notification, so OnJoinedRoom handlers can already use them.
  if (client_->IsMasterClient() && client_->Players().size() == 1) BindSceneViews();
  Notify([](NetworkBehaviour& b) { b.OnJoinedRoom(); });
}

void RoomSession::OnJoinRandomFailed(JoinFailCause cause) {
  Notify([cause](NetworkBehaviour& b) { b.OnJoinRandomFailed(cause); });
}

void RoomSession::OnCreateRoomFailed(JoinFailCause cause) {
  Notify([cause](NetworkBehaviour& b) { b.OnCreateRoomFailed(cause); });
}

void RoomSession::OnPlayerEntered(ActorNumber actor) {
  Notify([actor](NetworkBehaviour& b) { b.OnPlayerEnteredRoom(actor); });
}

void RoomSession::OnPlayerLeft(ActorNumber actor, bool /*inactive*/) {
  Notify([actor](NetworkBehaviour& b) { b.OnPlayerLeftRoom(actor); });
}

void RoomSession::OnMasterClientSwitched(ActorNumber newMaster) {
  Notify([newMaster](NetworkBehaviour& b) { b.OnMasterClientSwitched(newMaster); });
}

void RoomSession::OnInstantiate(const ViewInfo& info) {
  engine::Runtime& rt = runtime();
  const std::string_view name = info.templateName;
  // A prefixed name stands for a view that the scene already holds, so it is bound and no entity
  // is created. Other names go through the template checks below.
  if (name.starts_with(kSceneViewPrefix)) {
    const std::string_view key = name.substr(kSceneViewPrefix.size());
    if (!info.IsRoomObject()) return Refuse(kInstantiateName, info.Creator(), "a scene view that is no room object");
    for (NetworkView* view : rt.FindAll<NetworkView>()) {
      // Only an unbound view can match, so a second instancing with the same key cannot take over
      // a view already in use; it ends in the refusal below.
      if (view->viewId == 0 && view->sceneViewKey == key) return BindView(*view, info.id, kNoActor, true);
    }
    return Refuse(kInstantiateName, info.Creator(), "no such scene view here");
  }
  // The list limits what others can create here, not what this device instances itself. A template
  // used with Instantiate must therefore be allowed on the receiving devices, or they refuse it
  // and never show the entity.
  if (!allowedTemplates_.contains(name) || !rt.HasTemplate(name)) {
    return Refuse(kInstantiateName, info.Creator(), "a template other players may not instance");
  }
  if (!WithinWorld(info.position)) return Refuse(kInstantiateName, info.Creator(), "a position outside the world");
  // Built before the network view can be looked for, so a template without one is destroyed again
  // just below.
  engine::Entity* root = rt.Instantiate(name, {info.position.x, info.position.y, info.position.z}, ZDegrees(info.rotation));
  NetworkView* view = root ? root->GetComponent<NetworkView>() : nullptr;
  if (view == nullptr) {
    if (root) rt.Destroy(*root);
    return Refuse(kInstantiateName, info.Creator(), "a template without a network view");
  }
  view->templateName = name;
  BindView(*view, info.id, info.owner, info.IsRoomObject());
}

void RoomSession::OnViewDestroyed(ViewId viewId) {
  NetworkView* view = FindView(viewId);
  if (view == nullptr) return;
  // Erased by id while the view still holds its binding. A scene view is unbound but kept, with id
  // 0, so a later room can bind it again.
  views_.erase(viewId);
  const bool sceneView = !view->sceneViewKey.empty();
  view->Unbind();
  // A scene's own parts stay in the scene; only their place in the room ends.
  if (!sceneView) runtime().Destroy(view->entity());
}

RpcRefusal RoomSession::CheckSender(const RpcDescriptor& procedure, const NetworkView& view, const RpcCall& call) const {
  // Who was master client when a replayed call was sent is not known here;
  // calls of a kind that is buffered are then taken as the room kept them.
  const bool trustReplay = call.replayed && procedure.Buffered();
  switch (procedure.sender) {
    case RpcSender::Anyone:
      return kAccepted;
    case RpcSender::MasterClient:
      if (trustReplay || call.sender == MasterClient()) return kAccepted;
      return "not the master client";
    case RpcSender::Controller:
      // An owned view's controller is its recorded owner and does not change with the master
      // client, so even a replayed call must come from that owner.
      if (!view.isRoomObject) return call.sender == view.owner ? kAccepted : "not the view's controller";
      if (trustReplay || call.sender == MasterClient()) return kAccepted;
      return "not the view's controller";
  }
  return "unknown sender rule";
}

void RoomSession::OnRpc(const RpcMessage& message) {
  NetworkView* view = FindView(message.viewId);
  // The order of checks matters: the view supplies the procedure, the procedure supplies the
  // sender rule, and the handler runs only after that rule has passed.
  if (view == nullptr) return Refuse(message.procedureName, message.sender, "a view not known here");
  const RpcDescriptor* procedure = view->FindRpc(message.procedureName);
  if (procedure == nullptr) return Refuse(message.procedureName, message.sender, "no such procedure on this view");
  RpcCall call;
  call.sender = message.sender;
  call.serverTimeSeconds = message.serverTimeSeconds;
  call.local = message.sender == LocalActor();
  // The device's own calls never count as replayed, whatever their stamp, so they always face the
  // live sender rule.
  call.replayed = !call.local && message.serverTimeSeconds < joinedAtServerSeconds_;
  // A stamp from before the join means the room kept the call. For a procedure that is not
  // buffered this cannot be right, so it stops before the sender rule.
  if (call.replayed && !procedure->Buffered()) {
    return Refuse(message.procedureName, message.sender, "buffered, though it never is");
  }
  // A refusal tests as true and kAccepted as false, so each of these branches is the failing case.
  if (const RpcRefusal refusal = CheckSender(*procedure, *view, call)) return Refuse(message.procedureName, message.sender, refusal);
  if (const RpcRefusal refusal = view->Invoke(message.procedureName, message.args, call)) {
    Refuse(message.procedureName, message.sender, refusal);
  }
}

void RoomSession::OnWriteState(ViewId viewId, std::vector<Value>& values) {
  NetworkView* view = FindView(viewId);
  // Control may have passed to another player; returning with nothing appended sends nothing.
  if (view == nullptr || !view->IsMine()) return;
  // The values carry no marks of which component wrote them, so the order of the observed list is
  // the layout. It has to be the same on the sending and the receiving device.
  for (const engine::Ref<engine::Component>& ref : view->observed) {
    if (auto* observer = dynamic_cast<StateObserver*>(ref.get())) observer->OnWriteState(values);
  }
}

void RoomSession::OnState(const StateMessage& message) {
  NetworkView* view = FindView(message.viewId);
  if (view == nullptr) return Refuse(kStateStreamName, message.sender, "a view not known here");
  // Compared with the controller as known now, so after a switch of master client, states of room
  // objects from the former one are refused.
  if (message.sender != view->Controller()) {
    return Refuse(kStateStreamName, message.sender, "from a player who does not control the view");
  }
  // One span is handed from observer to observer, each taking its part from what is left. With
  // observers that read 3 values and 1, a message of 4 comes out empty and one of 5 leaves a value
  // that is refused at the end.
  std::span<const Value> values = message.values;
  for (const engine::Ref<engine::Component>& ref : view->observed) {
    auto* observer = dynamic_cast<StateObserver*>(ref.get());
    if (observer == nullptr) continue;
    if (const RpcRefusal refusal = observer->OnReadState(values, message.serverTimeSeconds)) {
      // Stops at the first refusal. Observers earlier in the list have already read their values,
      // and those are not undone.
      return Refuse(kStateStreamName, message.sender, refusal);
    }
  }
  if (!values.empty()) Refuse(kStateStreamName, message.sender, "more values than the view reads");
}

void RoomSession::Refuse(std::string_view what, ActorNumber sender, std::string_view reason) {
  ++refused_;
  auto it = refusedByName_.find(what);
  // Searches by view first, so a string is built only when a name is refused for the first time.
  if (it == refusedByName_.end()) it = refusedByName_.emplace(std::string(what), RefusalLog{}).first;
  RefusalLog& log = it->second;
  // Counted before the time check, so refusals without a line still show in the next one. With
  // refusals of one name at 10.0, 10.2, 10.9 and 11.0, a line logged at 10.0 is followed by the
  // next at 11.0, whose total includes the two silent ones.
  ++log.count;
  const double now = runtime().time().RealTime();
  if (now - log.lastLineRealSeconds < kRefusalLineIntervalSeconds) return;
  log.lastLineRealSeconds = now;
  runtime().log().Error("refused network message \"" + std::string(what) + "\" from player " + std::to_string(sender) +
                        ": " + std::string(reason) + " (" + std::to_string(log.count) + " refused so far)");
}

}  // namespace net
