#include "services/net/Client.h"

#include <enet/enet.h>

#include <algorithm>
#include <mutex>
#include <variant>

namespace net {

namespace proto = protocol;

namespace {

void InitializeEnetOnce() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// After connecting, a few pings in quick succession give a good clock
// estimate before the game needs it.
constexpr int kQuickPings = 6;
constexpr double kQuickPingIntervalSeconds = 0.03;

DisconnectCause CauseFromServer(std::uint32_t data) {
  switch (static_cast<DisconnectCause>(data)) {
    case DisconnectCause::ServerShutdown:
    case DisconnectCause::Timeout:
    case DisconnectCause::ProtocolMismatch:
    case DisconnectCause::InvalidAppVersion:
    case DisconnectCause::ServerFull:
    case DisconnectCause::HandshakeMissing:
      return static_cast<DisconnectCause>(data);
    default:
      return DisconnectCause::ConnectionLost;
  }
}

bool AllValid(std::span<const Value> values) {
  if (values.size() > proto::kMaxValues) return false;
  return std::all_of(values.begin(), values.end(), proto::IsValidValue);
}

}  // namespace

Client::Client(ClientListener& clientListener, ClientSettings clientSettings)
    : listener(clientListener), settings(clientSettings) {
  InitializeEnetOnce();
  SetSendRate(settings.sendRatePerSecond);
}

Client::~Client() {
  if (peer != nullptr && (state == State::Connected || state == State::Handshaking)) {
    enet_peer_disconnect_now(peer, 0);
  }
  if (host != nullptr) enet_host_destroy(host);
}

double Client::LocalSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
}

bool Client::Connect(const std::string& hostName, std::uint16_t port, std::string_view version) {
  if (state != State::Disconnected || !proto::IsValidName(version)) return false;
  if (host != nullptr) {
    enet_host_destroy(host);
    host = nullptr;
    peer = nullptr;
  }
  appVersion = version;
  clock.Reset();
  ClearRoom();
  deadlineSeconds = LocalSeconds() + settings.connectTimeoutSeconds;
  state = State::Connecting;

  ENetAddress address{};
  if (enet_address_set_host(&address, hostName.c_str()) != 0) {
    // Reported from Service(), like every other outcome of a connection attempt.
    pendingAddressFailure = true;
    return true;
  }
  address.port = port;
  host = enet_host_create(nullptr, 1, proto::kChannelCount, 0, 0);
  if (host != nullptr) peer = enet_host_connect(host, &address, proto::kChannelCount, proto::kConnectMagic);
  if (peer == nullptr) {
    state = State::Disconnected;
    listener.OnConnectionFailed(DisconnectCause::InternalError);
    return false;
  }
  const auto timeoutMs = static_cast<enet_uint32>(settings.timeoutSeconds * 1000.0);
  enet_peer_timeout(peer, 32, timeoutMs, timeoutMs);
  return true;
}

void Client::Disconnect() {
  ClearRoom();
  switch (state) {
    case State::Disconnected:
    case State::Disconnecting:
      return;
    case State::Connecting:
      if (peer != nullptr) enet_peer_reset(peer);
      peer = nullptr;
      pendingAddressFailure = false;
      state = State::Disconnected;
      listener.OnDisconnected(DisconnectCause::ClientRequest);
      return;
    case State::Handshaking:
    case State::Connected:
      enet_peer_disconnect(peer, 0);
      state = State::Disconnecting;
      deadlineSeconds = LocalSeconds() + settings.disconnectWaitSeconds;
      return;
  }
}

void Client::Fail(DisconnectCause cause) {
  CloseLink();
  listener.OnConnectionFailed(cause);
}

void Client::Lost(DisconnectCause cause) {
  CloseLink();
  listener.OnDisconnected(cause);
}

void Client::CloseLink() {
  if (peer != nullptr) enet_peer_reset(peer);
  peer = nullptr;
  state = State::Disconnected;
  joinPending = false;
  ClearRoom();
}

void Client::Service() {
  if (pendingAddressFailure) {
    pendingAddressFailure = false;
    return Fail(DisconnectCause::AddressInvalid);
  }
  // The listener may disconnect or reconnect from a callback, so the host is
  // looked up anew for every event.
  ENetEvent event;
  while (host != nullptr && enet_host_service(host, &event, 0) > 0) {
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      const std::span<const std::uint8_t> bytes(event.packet->data, event.packet->dataLength);
      if (event.peer == peer) HandleEnetEvent(event.type, event.data, bytes);
      enet_packet_destroy(event.packet);
    } else if (event.peer == peer) {
      HandleEnetEvent(event.type, event.data, {});
    }
  }
  const double now = LocalSeconds();
  switch (state) {
    case State::Connecting:
    case State::Handshaking:
      if (now > deadlineSeconds) Fail(DisconnectCause::ConnectTimeout);
      break;
    case State::Disconnecting:
      if (now > deadlineSeconds) Lost(DisconnectCause::ClientRequest);
      break;
    case State::Connected:
      if (now >= nextPingSeconds) SendPing();
      if (inRoom && now >= nextStateWriteSeconds) {
        nextStateWriteSeconds = std::max(nextStateWriteSeconds + sendIntervalSeconds, now);
        WriteStates();
      }
      break;
    case State::Disconnected:
      break;
  }
  if (host != nullptr) enet_host_flush(host);
}

void Client::HandleEnetEvent(std::uint8_t type, std::uint32_t data,
                             std::span<const std::uint8_t> bytes) {
  switch (type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (state != State::Connecting) return;
      state = State::Handshaking;
      helloSentSeconds = LocalSeconds();
      writer.Clear();
      proto::Encode(writer, proto::op::Hello{proto::kProtocolVersion, appVersion});
      Send(proto::kReliableChannel, true);
      return;
    case ENET_EVENT_TYPE_DISCONNECT: {
      peer = nullptr;  // ENet has reset it already
      const State was = state;
      if (was == State::Connecting || was == State::Handshaking) {
        // A connection attempt that times out ends with data 0.
        return Fail(data == 0 ? DisconnectCause::ConnectTimeout : CauseFromServer(data));
      }
      if (was == State::Disconnecting) return Lost(DisconnectCause::ClientRequest);
      return Lost(data == 0 ? DisconnectCause::ConnectionLost : CauseFromServer(data));
    }
    case ENET_EVENT_TYPE_RECEIVE:
      HandlePacket(bytes);
      return;
    default:
      return;
  }
}

void Client::HandlePacket(std::span<const std::uint8_t> bytes) {
  proto::ServerEvent event;
  if (proto::DecodeServerEvent(bytes, decodeZone, event) != proto::DecodeStatus::Ok) {
    ++droppedEvents;
    return;
  }
  // Before the handshake ends only the Welcome means anything.
  if (state == State::Handshaking && !std::holds_alternative<proto::ev::Welcome>(event)) {
    ++droppedEvents;
    return;
  }
  if (state != State::Connected && state != State::Handshaking) return;
  std::visit([this](const auto& e) { Handle(e); }, event);
}

void Client::Handle(const proto::ev::Welcome& e) {
  if (state != State::Handshaking) {
    ++droppedEvents;
    return;
  }
  if (e.protocolVersion != proto::kProtocolVersion) {
    enet_peer_disconnect_now(peer, 0);
    return Fail(DisconnectCause::ProtocolMismatch);
  }
  state = State::Connected;
  if (e.maxMessageBytes >= 64) serverMaxMessageBytes = e.maxMessageBytes;
  // The handshake is a round trip too, so it gives the first time sample.
  clock.AddSample(helloSentSeconds, e.serverTimeSeconds, LocalSeconds());
  quickPingsLeft = kQuickPings;
  nextPingSeconds = LocalSeconds();
  listener.OnConnected();
}

void Client::Handle(const proto::ev::JoinedRoom& e) {
  if (inRoom || !joinPending || e.actor == kNoActor ||
      std::find(e.players.begin(), e.players.end(), e.actor) == e.players.end()) {
    ++droppedEvents;
    return;
  }
  ClearRoom();
  joinPending = false;
  inRoom = true;
  roomName = e.roomName;
  roomCapacity = e.maxPlayers;
  localActor = e.actor;
  masterClient = e.masterClient;
  players = e.players;
  std::sort(players.begin(), players.end());
  players.erase(std::unique(players.begin(), players.end()), players.end());
  nextViewNumber = 1;
  nextStateWriteSeconds = LocalSeconds();
  listener.OnJoinedRoom();
}

void Client::Handle(const proto::ev::JoinFailed& e) {
  if (!joinPending) {
    ++droppedEvents;
    return;
  }
  joinPending = false;
  switch (e.operation) {
    case proto::JoinOperation::Random: return listener.OnJoinRandomFailed(e.cause);
    case proto::JoinOperation::Create: return listener.OnCreateRoomFailed(e.cause);
    case proto::JoinOperation::ByName: return listener.OnJoinRoomFailed(e.cause);
  }
}

void Client::Handle(const proto::ev::PlayerEntered& e) {
  if (!inRoom || e.actor == kNoActor) return;
  const auto it = std::lower_bound(players.begin(), players.end(), e.actor);
  if (it != players.end() && *it == e.actor) return;
  players.insert(it, e.actor);
  listener.OnPlayerEntered(e.actor);
}

void Client::Handle(const proto::ev::PlayerLeft& e) {
  if (!inRoom) return;
  const auto it = std::lower_bound(players.begin(), players.end(), e.actor);
  if (it == players.end() || *it != e.actor || e.actor == localActor) {
    ++droppedEvents;
    return;
  }
  players.erase(it);
  RemoveViewsOf(e.actor);
  if (!inRoom) return;  // the listener left meanwhile
  listener.OnPlayerLeft(e.actor, e.inactive);
}

void Client::Handle(const proto::ev::MasterClientSwitched& e) {
  if (!inRoom) return;
  if (!std::binary_search(players.begin(), players.end(), e.actor)) {
    ++droppedEvents;
    return;
  }
  masterClient = e.actor;
  listener.OnMasterClientSwitched(e.actor);
}

void Client::Handle(const proto::ev::ProcedureName& e) {
  if (!inRoom) return;
  // The server hands out indices in order; a table larger than its ceiling
  // would be a broken server.
  if (e.index != procedureNames.size() || e.index >= 65536 ||
      procedureIndexByName.count(e.name) != 0) {
    ++droppedEvents;
    return;
  }
  procedureNames.push_back(e.name);
  procedureIndexByName.emplace(e.name, e.index);
}

void Client::Handle(const proto::ev::Instantiated& e) {
  if (!inRoom) return;
  if (views.count(e.viewId) != 0 || proto::CreatorOfView(e.viewId) == kNoActor) {
    ++droppedEvents;
    return;
  }
  ViewInfo& view = views[e.viewId];
  view.id = e.viewId;
  view.templateName = e.templateName;
  view.owner = e.owner;
  view.group = e.group;
  view.position = e.position;
  view.rotation = e.rotation;
  view.serverTimeSeconds = e.serverTimeMs / 1000.0;
  const ViewInfo copy = view;  // the listener may change the table
  listener.OnInstantiate(copy);
}

void Client::Handle(const proto::ev::ViewDestroyed& e) {
  if (!inRoom) return;
  if (views.erase(e.viewId) == 0) return;  // destroyed here already
  lastStateSeconds.erase(e.viewId);
  streamedViews.erase(e.viewId);
  listener.OnViewDestroyed(e.viewId);
}

void Client::Handle(const proto::ev::PlayerViewsDestroyed& e) {
  if (!inRoom || e.actor == localActor) return;
  RemoveViewsOf(e.actor);
}

void Client::Handle(const proto::ev::RpcEvent& e) {
  if (!inRoom) return;
  if (views.count(e.viewId) == 0 || e.procedureIndex >= procedureNames.size()) {
    // Most often a call on a view destroyed here a moment ago.
    ++droppedEvents;
    return;
  }
  RpcMessage message;
  message.viewId = e.viewId;
  message.procedureName = procedureNames[e.procedureIndex];
  message.args = e.args;
  message.sender = e.sender;
  message.serverTimeSeconds = e.serverTimeMs / 1000.0;
  listener.OnRpc(message);
}

void Client::Handle(const proto::ev::StateEvent& e) {
  if (!inRoom || views.count(e.viewId) == 0 || IsMine(e.viewId)) {
    ++droppedEvents;
    return;
  }
  const double stamp = e.serverTimeMs / 1000.0;
  auto [it, fresh] = lastStateSeconds.try_emplace(e.viewId, stamp);
  if (!fresh) {
    if (stamp < it->second) return;  // older than one already read
    it->second = stamp;
  }
  StateMessage message;
  message.viewId = e.viewId;
  message.sender = e.sender;
  message.serverTimeSeconds = stamp;
  message.values = e.values;
  listener.OnState(message);
}

void Client::Handle(const proto::ev::Pong& e) {
  clock.AddSample(e.clientTimeSeconds, e.serverTimeSeconds, LocalSeconds());
}

void Client::SendPing() {
  const double now = LocalSeconds();
  if (quickPingsLeft > 0) {
    --quickPingsLeft;
    nextPingSeconds = now + kQuickPingIntervalSeconds;
  } else {
    nextPingSeconds = now + settings.pingIntervalSeconds;
  }
  writer.Clear();
  proto::Encode(writer, proto::op::Ping{now});
  Send(proto::kStateChannel, false);
}

bool Client::Send(std::uint8_t channel, bool reliable) {
  if (peer == nullptr || writer.Size() > serverMaxMessageBytes) return false;
  const std::uint8_t first = writer.Bytes()[0];
  const enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE
                            : first == static_cast<std::uint8_t>(proto::Opcode::Ping)
                                ? ENET_PACKET_FLAG_UNSEQUENCED
                                : 0;
  ENetPacket* packet = enet_packet_create(writer.Bytes().data(), writer.Size(), flags);
  if (packet == nullptr) return false;
  if (enet_peer_send(peer, channel, packet) != 0) {
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

bool Client::JoinRandomRoom() {
  if (!CanJoin()) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::JoinRandomRoom{});
  joinPending = Send(proto::kReliableChannel, true);
  return joinPending;
}

bool Client::CreateRoom(std::uint32_t maxPlayers) {
  if (!CanJoin()) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::CreateRoom{maxPlayers});
  joinPending = Send(proto::kReliableChannel, true);
  return joinPending;
}

bool Client::JoinRoom(std::string_view name) {
  if (!CanJoin() || !proto::IsValidName(name)) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::JoinRoom{name});
  joinPending = Send(proto::kReliableChannel, true);
  return joinPending;
}

bool Client::LeaveRoom(bool becomeInactive) {
  if (!inRoom) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::LeaveRoom{becomeInactive});
  Send(proto::kReliableChannel, true);
  // Whatever the server sent about the old room before it saw the leave is
  // ignored from here on, since it arrives outside a room.
  ClearRoom();
  return true;
}

void Client::ClearRoom() {
  inRoom = false;
  roomName.clear();
  roomCapacity = 0;
  localActor = kNoActor;
  masterClient = kNoActor;
  players.clear();
  views.clear();
  lastStateSeconds.clear();
  streamedViews.clear();
  procedureNames.clear();
  procedureIndexByName.clear();
}

void Client::RemoveViewsOf(ActorNumber owner) {
  std::vector<ViewId> owned;
  for (const auto& [id, view] : views) {
    if (!view.IsRoomObject() && view.owner == owner) owned.push_back(id);
  }
  std::sort(owned.begin(), owned.end());
  for (const ViewId id : owned) {
    views.erase(id);
    lastStateSeconds.erase(id);
    streamedViews.erase(id);
  }
  for (const ViewId id : owned) {
    if (!inRoom) return;
    listener.OnViewDestroyed(id);
  }
}

ViewId Client::NewViewId() {
  // Numbers run on and wrap, skipping live views, so that a freed id is
  // reused as late as possible.
  for (std::uint32_t tries = 0; tries < proto::kViewIdsPerActor - 1; ++tries) {
    const ViewId id = localActor * proto::kViewIdsPerActor + nextViewNumber;
    nextViewNumber = nextViewNumber % (proto::kViewIdsPerActor - 1) + 1;
    if (views.count(id) == 0) return id;
  }
  return 0;
}

ViewId Client::Instantiate(std::string_view templateName, const Vec3& position,
                           const Quat& rotation, std::uint8_t group) {
  return InstantiateAs(templateName, position, rotation, group, false);
}

ViewId Client::InstantiateRoomObject(std::string_view templateName, const Vec3& position,
                                     const Quat& rotation, std::uint8_t group) {
  if (!IsMasterClient()) return 0;
  return InstantiateAs(templateName, position, rotation, group, true);
}

ViewId Client::InstantiateAs(std::string_view templateName, const Vec3& position,
                             const Quat& rotation, std::uint8_t group, bool roomObject) {
  if (!inRoom || !proto::IsValidName(templateName) || !proto::IsValidValue(position) ||
      !proto::IsValidValue(rotation)) {
    return 0;
  }
  const ViewId id = NewViewId();
  if (id == 0) return 0;
  writer.Clear();
  proto::Encode(writer, proto::op::Instantiate{id, templateName, position, rotation, group, roomObject});
  if (!Send(proto::kReliableChannel, true)) return 0;
  ViewInfo& view = views[id];
  view.id = id;
  view.templateName = templateName;
  view.owner = roomObject ? kNoActor : localActor;
  view.group = group;
  view.position = position;
  view.rotation = rotation;
  view.serverTimeSeconds = ServerTime();
  return id;
}

bool Client::Destroy(ViewId viewId) {
  if (!inRoom) return false;
  const auto it = views.find(viewId);
  if (it == views.end()) return false;
  const bool allowed = it->second.IsRoomObject() ? IsMasterClient() : it->second.owner == localActor;
  if (!allowed) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::DestroyView{viewId});
  Send(proto::kReliableChannel, true);
  views.erase(it);
  lastStateSeconds.erase(viewId);
  streamedViews.erase(viewId);
  return true;
}

bool Client::DestroyPlayerViews(ActorNumber actor) {
  if (!inRoom || actor != localActor) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::DestroyPlayerViews{actor});
  Send(proto::kReliableChannel, true);
  for (auto it = views.begin(); it != views.end();) {
    if (!it->second.IsRoomObject() && it->second.owner == localActor) {
      lastStateSeconds.erase(it->first);
      streamedViews.erase(it->first);
      it = views.erase(it);
    } else {
      ++it;
    }
  }
  return true;
}

bool Client::SendRpc(ViewId viewId, std::string_view procedureName, RpcTarget target,
                     std::span<const Value> args, bool replaceCache) {
  if (target == RpcTarget::Player) return false;
  return SendRpcTo(viewId, procedureName, target, kNoActor, args, replaceCache);
}

bool Client::SendRpcToPlayer(ViewId viewId, std::string_view procedureName, ActorNumber actor,
                             std::span<const Value> args) {
  if (!std::binary_search(players.begin(), players.end(), actor)) return false;
  return SendRpcTo(viewId, procedureName, RpcTarget::Player, actor, args, false);
}

bool Client::SendRpcTo(ViewId viewId, std::string_view procedureName, RpcTarget target,
                       ActorNumber targetActor, std::span<const Value> args, bool replaceCache) {
  if (!inRoom || views.count(viewId) == 0 || !proto::IsValidName(procedureName) ||
      !AllValid(args)) {
    return false;
  }
  writer.Clear();
  const auto known = procedureIndexByName.find(std::string(procedureName));
  if (known != procedureIndexByName.end()) {
    proto::EncodeRpc(writer, viewId, known->second, {}, target, replaceCache, targetActor, args);
  } else {
    // Until the server has numbered the name, calls carry it in full.
    proto::EncodeRpc(writer, viewId, 0, procedureName, target, replaceCache, targetActor, args);
  }
  if (!Send(proto::kReliableChannel, true)) return false;
  if (proto::RunsOnSenderAtOnce(target)) {
    RpcMessage message;
    message.viewId = viewId;
    message.procedureName = procedureName;
    message.args = args;
    message.sender = localActor;
    message.serverTimeSeconds = ServerTime();
    listener.OnRpc(message);
  }
  return true;
}

void Client::SetStateStream(ViewId viewId, bool streamed) {
  if (!streamed) {
    streamedViews.erase(viewId);
  } else if (views.count(viewId) != 0) {
    streamedViews.insert(viewId);
  }
}

void Client::SetSendRate(int writesPerSecond) {
  settings.sendRatePerSecond = std::clamp(writesPerSecond, 1, 1000);
  sendIntervalSeconds = 1.0 / settings.sendRatePerSecond;
}

bool Client::SetMasterClient(ActorNumber actor) {
  if (!inRoom || !std::binary_search(players.begin(), players.end(), actor)) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::SetMasterClient{actor});
  return Send(proto::kReliableChannel, true);
}

void Client::WriteStates() {
  // The listener may destroy views while writing, so walk a copy.
  std::vector<ViewId> ids(streamedViews.begin(), streamedViews.end());
  std::sort(ids.begin(), ids.end());
  for (const ViewId id : ids) {
    if (!inRoom || views.count(id) == 0 || !IsMine(id)) continue;
    stateValues.clear();
    listener.OnWriteState(id, stateValues);
    if (stateValues.empty() || !AllValid(stateValues)) continue;
    writer.Clear();
    proto::EncodeState(writer, id, stateValues);
    Send(proto::kStateChannel, false);
  }
}

const ViewInfo* Client::FindView(ViewId viewId) const {
  const auto it = views.find(viewId);
  return it == views.end() ? nullptr : &it->second;
}

ActorNumber Client::OwnerOf(ViewId viewId) const {
  const ViewInfo* view = FindView(viewId);
  return view == nullptr ? kNoActor : view->owner;
}

bool Client::IsRoomObject(ViewId viewId) const {
  const ViewInfo* view = FindView(viewId);
  return view != nullptr && view->IsRoomObject();
}

bool Client::IsMine(ViewId viewId) const {
  const ViewInfo* view = FindView(viewId);
  if (view == nullptr || !inRoom) return false;
  return view->IsRoomObject() ? masterClient == localActor : view->owner == localActor;
}

std::uint64_t Client::BytesSent() const { return host == nullptr ? 0 : host->totalSentData; }

std::uint64_t Client::BytesReceived() const { return host == nullptr ? 0 : host->totalReceivedData; }

std::vector<ViewId> Client::Views() const {
  std::vector<ViewId> ids;
  ids.reserve(views.size());
  for (const auto& entry : views) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace net
