/*
 * Keeps a player's connection to a game server over ENet, with a local copy of the room it is in:
 * players, views, procedure names and the server's clock. Service drives it: it takes waiting ENet
 * events, decodes them and passes them to the matching Handle, which changes the copy before the
 * listener hears of it, and then sees to deadlines, pings and state writes. Joins run one at a
 * time, marked by joinPending. A join sent on to another node runs over a second peer, the hop,
 * which replaces the first when the room is joined. Callbacks may re-enter the client, so loops
 * check its state again.
 */
#include "services/net/Client.h"

#include <enet/enet.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <variant>

namespace net {

namespace proto = protocol;

namespace {

// ENet's initialization is for the whole process, so the clients share a single call.
void InitializeEnetOnce() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// After connecting, a few pings in quick succession give a good clock
// estimate before the game needs it.
constexpr int kQuickPings = 6;
// Counted from the Welcome, the six quick pings are due at 0, 0.03 and so on up to 0.15 s.
// SendPing still uses this spacing after the sixth, so the next is due at 0.18 s, and
// pingIntervalSeconds applies from then on.
constexpr double kQuickPingIntervalSeconds = 0.03;

// The number comes from the network, so only the causes listed here are taken over. Unknown
// numbers, and causes that are not a server's to give, such as ConnectTimeout, become
// ConnectionLost.
DisconnectCause CauseFromServer(std::uint32_t data) {
  switch (static_cast<DisconnectCause>(data)) {
    case DisconnectCause::ServerShutdown:
    case DisconnectCause::Timeout:
    case DisconnectCause::ProtocolMismatch:
    case DisconnectCause::InvalidAppVersion:
    case DisconnectCause::ServerFull:
    case DisconnectCause::HandshakeMissing:
    case DisconnectCause::MessageTooLarge:
    case DisconnectCause::Replaced:
      return static_cast<DisconnectCause>(data);
    default:
      return DisconnectCause::ConnectionLost;
  }
}

// "HOST:PORT" of a redirect, which the client does not trust further than
// the format.
bool SplitAddress(const std::string& address, std::string& hostName, std::uint16_t& port) {
  const std::size_t colon = address.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == address.size()) return false;
  unsigned value = 0;
  const char* first = address.data() + colon + 1;
  const char* last = address.data() + address.size();
  const auto [end, ec] = std::from_chars(first, last, value);
  if (ec != std::errc() || end != last || value == 0 || value > 65535) return false;
  hostName = address.substr(0, colon);
  port = static_cast<std::uint16_t>(value);
  return true;
}

// Each connection has its own host with room for the node it talks to, the
// node a join is sent on to, and a node it is still saying goodbye to.
constexpr std::size_t kPeersPerHost = 3;

bool AllValid(std::span<const Value> values) {
  if (values.size() > proto::kMaxValues) return false;
  return std::all_of(values.begin(), values.end(), proto::IsValidValue);
}

}  // namespace

Client::Client(ClientListener& clientListener, ClientSettings clientSettings)
    : listener(clientListener), settings(clientSettings) {
  InitializeEnetOnce();
  // Goes through the setter because it clamps the rate and derives sendIntervalSeconds from it.
  SetSendRate(settings.sendRatePerSecond);
}

Client::~Client() {
  // The hop's peer belongs to `host`, so it has to be dealt with before the host is destroyed.
  AbandonHop();
  if (peer != nullptr && (state == State::Connected || state == State::Handshaking)) {
    // Sends the notice at once and waits for no reply, since no later Service call will come to
    // collect one.
    enet_peer_disconnect_now(peer, 0);
  }
  // A client dropped right after Disconnect() still sends what it queued (a
  // leave, the disconnect), so that the server does not wait for a timeout.
  if (host != nullptr && state == State::Disconnecting) enet_host_flush(host);
  if (host != nullptr) enet_host_destroy(host);
}

// Monotonic time since `epoch`. Deadlines, ping times and clock samples are all on this scale, so
// a change of the system's clock does not disturb them.
double Client::LocalSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
}

// True means that the outcome will come through the listener from Service. A false caused by the
// state or the version calls nothing back, while a failure to set up ENet has already reported
// InternalError.
bool Client::Connect(const std::string& hostName, std::uint16_t port, std::string_view version) {
  if (state != State::Disconnected || !proto::IsValidName(version)) return false;
  // CloseLink leaves the host of an earlier connection in place. Destroying it frees its peers
  // too, so `peer` has to be cleared with it.
  if (host != nullptr) {
    enet_host_destroy(host);
    host = nullptr;
    peer = nullptr;
  }
  appVersion = version;
  nodeHost = hostName;
  nodePort = port;
  hop.reset();
  rejoinOnWelcome = false;
  clock.Reset();
  ClearRoom();
  // One deadline covers both Connecting and Handshaking; it is not extended when the Hello goes
  // out.
  deadlineSeconds = LocalSeconds() + settings.connectTimeoutSeconds;
  state = State::Connecting;

  ENetAddress address{};
  if (enet_address_set_host(&address, hostName.c_str()) != 0) {
    // Reported from Service(), like every other outcome of a connection attempt.
    pendingAddressFailure = true;
    return true;
  }
  address.port = port;
  host = enet_host_create(nullptr, kPeersPerHost, proto::kChannelCount, 0, 0);
  // Nothing larger is a valid event, so ENet need not gather it.
  if (host != nullptr) host->maximumPacketSize = proto::kMaxPacketBytes + proto::kMaxRelayGrowthBytes;
  if (host != nullptr) peer = enet_host_connect(host, &address, proto::kChannelCount, proto::kConnectMagic);
  if (peer == nullptr) {
    state = State::Disconnected;
    listener.OnConnectionFailed(DisconnectCause::InternalError);
    return false;
  }
  const auto timeoutMs = static_cast<enet_uint32>(settings.timeoutSeconds * 1000.0);
  // With the minimum equal to the maximum, a reliable packet left unacknowledged ends the link
  // after that time, however often it was resent. A setting of 10 s gives 10000 ms for both.
  enet_peer_timeout(peer, 32, timeoutMs, timeoutMs);
  return true;
}

// Ends a connection in one of two ways. An attempt still in Connecting is dropped at once and
// OnDisconnected is called from here. Later states ask the server to disconnect, and the callback
// comes from Service when ENet confirms or the wait runs out. Room and pending join are gone in
// both cases when this returns.
void Client::Disconnect() {
  AbandonHop();
  joinPending = false;
  rejoinOnWelcome = false;
  ClearRoom();
  switch (state) {
    case State::Disconnected:
    case State::Disconnecting:
      return;
    case State::Connecting:
      if (peer != nullptr) enet_peer_reset(peer);
      peer = nullptr;
      // Otherwise the next Service call would report a failed attempt that the game has already
      // ended.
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

// For attempts that did not reach Connected; Lost is for the rest. Both close the link before the
// callback, so the listener can call Connect from inside it.
void Client::Fail(DisconnectCause cause) {
  CloseLink();
  listener.OnConnectionFailed(cause);
}

void Client::Lost(DisconnectCause cause) {
  CloseLink();
  listener.OnDisconnected(cause);
}

// Resetting the peer tells the server nothing, and no listener is called. The host remains,
// together with rejoinPlace, which RejoinRoom needs after a lost connection.
void Client::CloseLink() {
  AbandonHop();
  if (peer != nullptr) enet_peer_reset(peer);
  peer = nullptr;
  state = State::Disconnected;
  joinPending = false;
  rejoinOnWelcome = false;
  ClearRoom();
}

void Client::Service() {
  if (pendingAddressFailure) {
    // Cleared before the callback, since the listener may call Connect again and set it anew.
    pendingAddressFailure = false;
    return Fail(DisconnectCause::AddressInvalid);
  }
  // The listener may disconnect or reconnect from a callback, so the host is
  // looked up anew for every event.
  ENetEvent event;
  // A timeout of 0 takes just what is already waiting, so the call does not block the game.
  while (host != nullptr && enet_host_service(host, &event, 0) > 0) {
    std::span<const std::uint8_t> bytes;
    // Points into the packet, which is destroyed at the end of this turn; nothing may hold on to
    // these bytes beyond it.
    if (event.type == ENET_EVENT_TYPE_RECEIVE) bytes = {event.packet->data, event.packet->dataLength};
    // Anything else comes from a node this client has moved on from.
    if (event.peer == peer) {
      HandleEnetEvent(event.type, event.data, bytes);
    } else if (hop && event.peer == hop->peer) {
      HandleHopEvent(event.type, event.data, bytes);
    }
    if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
  }
  const double now = LocalSeconds();
  if (hop && now > hop->deadlineSeconds) HopFailed(JoinFailCause::Unavailable);
  switch (state) {
    case State::Connecting:
    case State::Handshaking:
      if (now > deadlineSeconds) Fail(DisconnectCause::ConnectTimeout);
      break;
    case State::Disconnecting:
      // The server did not confirm in time. The game asked for the disconnect, so the cause is the
      // same as with a confirmation.
      if (now > deadlineSeconds) Lost(DisconnectCause::ClientRequest);
      break;
    case State::Connected:
      if (now >= nextPingSeconds) SendPing();
      if (inRoom && now >= nextStateWriteSeconds) {
        // Adding the interval to the planned time keeps the average rate in spite of uneven calls,
        // and the maximum stops a long pause from being made up in a burst. With an interval of
        // 0.05, a write due at 10.00 and made at 10.02 puts the next at 10.05; made at 10.30, it
        // puts it at 10.30.
        nextStateWriteSeconds = std::max(nextStateWriteSeconds + sendIntervalSeconds, now);
        WriteStates();
      }
      break;
    case State::Disconnected:
      break;
  }
  // Sends what this pass queued now, instead of leaving it for the next Service call.
  if (host != nullptr) enet_host_flush(host);
}

void Client::HandleEnetEvent(std::uint8_t type, std::uint32_t data,
                             std::span<const std::uint8_t> bytes) {
  switch (type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (state != State::Connecting) return;
      state = State::Handshaking;
      // Together with the server time in the Welcome, this gives the first clock sample.
      helloSentSeconds = LocalSeconds();
      writer.Clear();
      proto::Encode(writer, proto::op::Hello{proto::kProtocolVersion, appVersion});
      Send(proto::kReliableChannel, true);
      return;
    case ENET_EVENT_TYPE_DISCONNECT: {
      peer = nullptr;  // ENet has reset it already
      // The state decides the callback: OnConnectionFailed while still connecting or shaking
      // hands, OnDisconnected afterwards. A disconnect the client asked for keeps ClientRequest,
      // whatever number came with it.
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

// Packets that cannot be decoded, or that come too early, are counted and dropped; they do not end
// the connection.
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
  // Drops what still arrives while a disconnect is under way.
  if (state != State::Connected && state != State::Handshaking) return;
  // The event's type picks the Handle overload, so a new kind of event needs one of its own.
  std::visit([this](const auto& e) { Handle(e); }, event);
}

void Client::Handle(const proto::ev::Welcome& e) {
  if (state != State::Handshaking) {
    ++droppedEvents;
    return;
  }
  // The two sides could not read each other's messages, so the link ends here instead of failing
  // later in the game.
  if (e.protocolVersion != proto::kProtocolVersion) {
    enet_peer_disconnect_now(peer, 0);
    return Fail(DisconnectCause::ProtocolMismatch);
  }
  state = State::Connected;
  // A stated limit below 64 is ignored and the earlier one stays.
  if (e.maxMessageBytes >= 64) serverMaxMessageBytes = e.maxMessageBytes;
  // The handshake is a round trip too, so it gives the first time sample.
  clock.AddSample(helloSentSeconds, e.serverTimeSeconds, LocalSeconds());
  quickPingsLeft = kQuickPings;
  // Makes the first quick ping due as soon as Service reaches its ping check.
  nextPingSeconds = LocalSeconds();
  if (rejoinOnWelcome) {
    // Connected only to go back to the room: the game hears how that went.
    rejoinOnWelcome = false;
    return SendRejoin(peer);
  }
  listener.OnConnected();
}

// Accepts the answer to a join only if one is pending and the own number is among the players. The
// checks come before the first change, so a rejected event leaves the client as it was.
void Client::Handle(const proto::ev::JoinedRoom& e) {
  if (inRoom || !joinPending || e.actor == kNoActor ||
      std::find(e.players.begin(), e.players.end(), e.actor) == e.players.end()) {
    ++droppedEvents;
    return;
  }
  const bool rejoined = pendingOperation == proto::JoinOperation::Rejoin;
  // A rejoin has to give back the old actor number, since the views kept in the room belong to it.
  if (rejoined && (!rejoinPlace || e.actor != rejoinPlace->actor)) {
    ++droppedEvents;
    return;
  }
  ClearRoom();
  joinPending = false;
  inRoom = true;
  roomName = e.roomName;
  roomCapacity = e.maxPlayers;
  roomPlayerTtlSeconds = e.playerTtlMs / 1000.0;
  localActor = e.actor;
  masterClient = e.masterClient;
  players = e.players;
  // Sorted and free of duplicates, as the binary searches in the other handlers require. The same
  // holds for inactivePlayers, and a player named in both lists counts as active.
  std::sort(players.begin(), players.end());
  players.erase(std::unique(players.begin(), players.end()), players.end());
  for (const ActorNumber actor : e.inactivePlayers) {
    if (!std::binary_search(players.begin(), players.end(), actor)) inactivePlayers.push_back(actor);
  }
  std::sort(inactivePlayers.begin(), inactivePlayers.end());
  inactivePlayers.erase(std::unique(inactivePlayers.begin(), inactivePlayers.end()), inactivePlayers.end());
  // The server gives out number 1 first too only in the sense that local ids restart here: 0 is
  // left out because NewViewId uses it to report that no id is free.
  nextViewNumber = 1;
  nextStateWriteSeconds = LocalSeconds();
  // Noted at each join and left alone by ClearRoom, so that the place can be found again after the
  // connection is lost. After a hop this is already the new node, because FinishHop runs first.
  rejoinPlace = RejoinPlace{nodeHost, nodePort, peer != nullptr ? peer->address.host : 0u, appVersion,
                            roomName, localActor, e.rejoinToken};
  if (rejoined) return listener.OnRejoinedRoom();
  listener.OnJoinedRoom();
}

void Client::Handle(const proto::ev::JoinFailed& e) {
  // While a hop is under way, its node decides how the join ends, so a failure from the old node
  // is dropped.
  if (!joinPending || hop) {
    ++droppedEvents;
    return;
  }
  joinPending = false;
  ReportJoinFailure(e.cause);
}

// pendingOperation remembers which call the game made and so picks the callback. Callers clear
// joinPending first, which lets the listener start another join from inside it.
void Client::ReportJoinFailure(JoinFailCause cause) {
  // At most one join is in flight, so this is the answer to it.
  switch (pendingOperation) {
    case proto::JoinOperation::Random: return listener.OnJoinRandomFailed(cause);
    case proto::JoinOperation::Create: return listener.OnCreateRoomFailed(cause);
    case proto::JoinOperation::ByName: return listener.OnJoinRoomFailed(cause);
    case proto::JoinOperation::Rejoin: return listener.OnRejoinFailed(cause);
    case proto::JoinOperation::Ticket: return;  // never asked for by the game
  }
}

void Client::Handle(const proto::ev::PlayerEntered& e) {
  if (!inRoom || e.actor == kNoActor) return;
  const auto it = std::lower_bound(players.begin(), players.end(), e.actor);
  if (it != players.end() && *it == e.actor) return;
  // Inserting at the place lower_bound found keeps the list sorted. A player already listed
  // returned above without a second callback.
  players.insert(it, e.actor);
  listener.OnPlayerEntered(e.actor);
}

void Client::Handle(const proto::ev::PlayerLeft& e) {
  if (!inRoom) return;
  if (e.actor == localActor) {
    ++droppedEvents;
    return;
  }
  // The player may be leaving for good after having been inactive, so both lists are searched.
  auto it = std::lower_bound(players.begin(), players.end(), e.actor);
  if (it != players.end() && *it == e.actor) {
    players.erase(it);
  } else if (it = std::lower_bound(inactivePlayers.begin(), inactivePlayers.end(), e.actor);
             it != inactivePlayers.end() && *it == e.actor) {
    inactivePlayers.erase(it);
  } else {
    ++droppedEvents;
    return;
  }
  // The listener hears about the player's destroyed views first and about the player afterwards.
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
  // The checks above make position and index the same: the first name has index 0, the next 1.
  // Incoming calls read the vector by index, and outgoing calls find the index through the map, so
  // both have to grow together.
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
  // The server stamps in milliseconds: 12500 becomes 12.5 seconds.
  view.serverTimeSeconds = e.serverTimeMs / 1000.0;
  const ViewInfo copy = view;  // the listener may change the table
  listener.OnInstantiate(copy);
}

void Client::Handle(const proto::ev::ViewDestroyed& e) {
  if (!inRoom) return;
  if (views.erase(e.viewId) == 0) return;  // destroyed here already
  // A stamp left behind would make a later view with the same id reject its first states as too
  // old.
  lastStateSeconds.erase(e.viewId);
  streamedViews.erase(e.viewId);
  listener.OnViewDestroyed(e.viewId);
}

void Client::Handle(const proto::ev::PlayerViewsDestroyed& e) {
  // DestroyPlayerViews has already removed the own views, and ones created since then must not go
  // with them.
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
  // The index was assigned by an earlier ProcedureName event; the game sees only the name.
  message.procedureName = procedureNames[e.procedureIndex];
  message.args = e.args;
  message.sender = e.sender;
  message.serverTimeSeconds = e.serverTimeMs / 1000.0;
  listener.OnRpc(message);
}

void Client::Handle(const proto::ev::StateEvent& e) {
  // This client is the source of the state of its own views, so an incoming one would overwrite
  // newer values.
  if (!inRoom || views.count(e.viewId) == 0 || IsMine(e.viewId)) {
    ++droppedEvents;
    return;
  }
  const double stamp = e.serverTimeMs / 1000.0;
  // State travels unreliably and can arrive out of order. After a stamp of 5.20 one of 5.15 is
  // dropped, while another 5.20 is still delivered.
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
  // The pong carries back the ping's own send time, so no list of pings under way is needed.
  clock.AddSample(e.clientTimeSeconds, e.serverTimeSeconds, LocalSeconds());
}

void Client::Handle(const proto::ev::PlayerInactive& e) {
  if (!inRoom) return;
  const auto it = std::lower_bound(players.begin(), players.end(), e.actor);
  if (it == players.end() || *it != e.actor || e.actor == localActor) {
    ++droppedEvents;
    return;
  }
  // Moves the player between the sorted lists. Its views stay, unlike in PlayerLeft, because the
  // player may come back to them.
  players.erase(it);
  inactivePlayers.insert(std::lower_bound(inactivePlayers.begin(), inactivePlayers.end(), e.actor), e.actor);
  listener.OnPlayerInactive(e.actor);
}

void Client::Handle(const proto::ev::PlayerRejoined& e) {
  if (!inRoom) return;
  const auto it = std::lower_bound(inactivePlayers.begin(), inactivePlayers.end(), e.actor);
  if (it == inactivePlayers.end() || *it != e.actor) {
    ++droppedEvents;
    return;
  }
  inactivePlayers.erase(it);
  players.insert(std::lower_bound(players.begin(), players.end(), e.actor), e.actor);
  listener.OnPlayerRejoined(e.actor);
}

void Client::Handle(const proto::ev::Refused& e) {
  listener.OnRefused(Refusal{e.reason, e.count, e.opcode});
}

void Client::Handle(const proto::ev::Redirect& e) {
  // A redirect counts only as an answer to a pending join, and a second one is dropped while a hop
  // runs. joinPending stays set until the hop ends.
  if (!joinPending || inRoom || hop) {
    ++droppedEvents;
    return;
  }
  StartHop(e.address, appVersion, e.roomName, e.ticket, false);
}

void Client::StartHop(const std::string& address, std::string hopAppVersion, std::string hopRoomName,
                      const proto::Token& ticket, bool rejoin) {
  // Built up locally and stored when connecting has begun, so a failure on the way leaves no
  // half-made hop. The new peer lives on the same ENet host as the current one, which is why
  // Service sees the events of both.
  Hop next;
  next.rejoin = rejoin;
  next.appVersion = std::move(hopAppVersion);
  next.roomName = std::move(hopRoomName);
  next.ticket = ticket;
  next.deadlineSeconds = LocalSeconds() + settings.connectTimeoutSeconds;
  ENetAddress target{};
  if (!SplitAddress(address, next.nodeHost, next.nodePort) ||
      enet_address_set_host(&target, next.nodeHost.c_str()) != 0) {
    // The current connection is untouched by this failure; only the join ends.
    joinPending = false;
    return ReportJoinFailure(JoinFailCause::Unavailable);
  }
  target.port = next.nodePort;
  next.peer = enet_host_connect(host, &target, proto::kChannelCount, proto::kConnectMagic);
  if (next.peer == nullptr) {
    joinPending = false;
    return ReportJoinFailure(JoinFailCause::Unavailable);
  }
  const auto timeoutMs = static_cast<enet_uint32>(settings.timeoutSeconds * 1000.0);
  enet_peer_timeout(next.peer, 32, timeoutMs, timeoutMs);
  hop = std::move(next);
}

// Takes the hop through Connecting, Greeting and Joining, while the old connection keeps running
// beside it. The disconnect number stays unnamed because the loss of this peer is reported as
// Unavailable in any case.
void Client::HandleHopEvent(std::uint8_t type, std::uint32_t, std::span<const std::uint8_t> bytes) {
  switch (type) {
    case ENET_EVENT_TYPE_CONNECT:
      if (hop->stage != Hop::Stage::Connecting) return;
      hop->stage = Hop::Stage::Greeting;
      hop->helloSentSeconds = LocalSeconds();
      writer.Clear();
      proto::Encode(writer, proto::op::Hello{proto::kProtocolVersion, hop->appVersion});
      SendOn(hop->peer, proto::kReliableChannel, true);
      return;
    case ENET_EVENT_TYPE_DISCONNECT:
      hop->peer = nullptr;  // ENet has reset it already
      return HopFailed(JoinFailCause::Unavailable);
    case ENET_EVENT_TYPE_RECEIVE:
      break;
    default:
      return;
  }
  proto::ServerEvent event;
  if (proto::DecodeServerEvent(bytes, decodeZone, event) != proto::DecodeStatus::Ok) {
    ++droppedEvents;
    return;
  }
  if (const auto* welcome = std::get_if<proto::ev::Welcome>(&event)) {
    if (hop->stage != Hop::Stage::Greeting || welcome->protocolVersion != proto::kProtocolVersion) {
      return HopFailed(JoinFailCause::Unavailable);
    }
    hop->stage = Hop::Stage::Joining;
    // Kept aside until FinishHop, because the clock follows the old node until the room is joined.
    hop->welcomeServerSeconds = welcome->serverTimeSeconds;
    hop->welcomeReceivedSeconds = LocalSeconds();
    if (welcome->maxMessageBytes >= 64) hop->maxMessageBytes = welcome->maxMessageBytes;
    if (hop->rejoin) return SendRejoin(hop->peer);
    writer.Clear();
    proto::Encode(writer, proto::op::JoinWithTicket{hop->roomName, hop->ticket});
    SendOn(hop->peer, proto::kReliableChannel, true);
    return;
  }
  if (hop->stage != Hop::Stage::Joining) {
    ++droppedEvents;
    return;
  }
  if (const auto* failed = std::get_if<proto::ev::JoinFailed>(&event)) return HopFailed(failed->cause);
  if (const auto* joined = std::get_if<proto::ev::JoinedRoom>(&event)) {
    // Has to come before Handle, which records the current peer, address and version as the place
    // to rejoin.
    FinishHop();
    return Handle(*joined);
  }
  // The node says nothing else before the room is joined.
  ++droppedEvents;
}

void Client::FinishHop() {
  // The node that answered the join is this client's node from now on; the
  // one it came from is left behind, and whatever it still says is ignored.
  if (peer != nullptr) enet_peer_disconnect(peer, 0);
  peer = hop->peer;
  nodeHost = hop->nodeHost;
  nodePort = hop->nodePort;
  appVersion = hop->appVersion;
  serverMaxMessageBytes = hop->maxMessageBytes;
  // Rooms are stamped with their own node's clock.
  clock.Reset();
  clock.AddSample(hop->helloSentSeconds, hop->welcomeServerSeconds, hop->welcomeReceivedSeconds);
  // The new node's clock is known from a single sample, so the quick pings run again.
  quickPingsLeft = kQuickPings;
  nextPingSeconds = LocalSeconds();
  if (!hop->rejoin) ++redirectsFollowed;
  hop.reset();
}

// Ends the hop without a callback; the current connection and joinPending are left to the caller.
void Client::AbandonHop() {
  if (!hop) return;
  if (hop->peer != nullptr) enet_peer_disconnect_now(hop->peer, 0);
  hop.reset();
}

// The client stays connected to its old node and can try another join. Hop and flag are cleared
// first, so the listener may do so from the callback.
void Client::HopFailed(JoinFailCause cause) {
  AbandonHop();
  joinPending = false;
  ReportJoinFailure(cause);
}

// Needs rejoinPlace to be set. If the message cannot be queued, the failure is reported from here,
// so pendingOperation has to be set before that.
void Client::SendRejoin(ENetPeer* to) {
  writer.Clear();
  proto::Encode(writer, proto::op::RejoinRoom{rejoinPlace->roomName, rejoinPlace->actor, rejoinPlace->token});
  joinPending = SendOn(to, proto::kReliableChannel, true);
  pendingOperation = proto::JoinOperation::Rejoin;
  if (!joinPending) ReportJoinFailure(JoinFailCause::Unavailable);
}

// Goes back by one of three ways: from Disconnected it connects and sends the rejoin after the
// Welcome, on the same node with the same version it uses the current link, and otherwise it
// starts a hop. A true result means that the answer comes through the listener.
bool Client::RejoinRoom() {
  if (!rejoinPlace || inRoom || joinPending || hop) return false;
  if (state == State::Disconnected) {
    if (!Connect(rejoinPlace->nodeHost, rejoinPlace->nodePort, rejoinPlace->appVersion)) return false;
    // Set after Connect, which clears this flag.
    rejoinOnWelcome = true;
    return true;
  }
  if (state != State::Connected) return false;
  pendingOperation = proto::JoinOperation::Rejoin;
  joinPending = true;
  // Compares the address reached at the time of the join, not the host name, since different names
  // can lead to the same node.
  if (peer->address.host == rejoinPlace->nodeIp && peer->address.port == rejoinPlace->nodePort &&
      appVersion == rejoinPlace->appVersion) {
    SendRejoin(peer);
    return joinPending;
  }
  // The ticket stays empty: a rejoin identifies itself with the token in rejoinPlace.
  StartHop(rejoinPlace->nodeHost + ":" + std::to_string(rejoinPlace->nodePort), rejoinPlace->appVersion,
           rejoinPlace->roomName, {}, true);
  return joinPending;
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
  // Sent unreliably on purpose: a resent ping would carry its old send time and make the round
  // trip look longer.
  Send(proto::kStateChannel, false);
}

// Sends what `writer` holds, so callers have to clear and encode first. False means that nothing
// was queued: no peer, a message above the server's limit, or a refusal by ENet.
bool Client::SendOn(ENetPeer* to, std::uint8_t channel, bool reliable) {
  if (to == nullptr || writer.Size() > serverMaxMessageBytes) return false;
  // The first byte is the opcode. A ping goes unsequenced, so ENet does not discard it for
  // arriving late; other unreliable messages stay in sequence, where an overtaken one is dropped.
  const std::uint8_t first = writer.Bytes()[0];
  const enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE
                            : first == static_cast<std::uint8_t>(proto::Opcode::Ping)
                                ? ENET_PACKET_FLAG_UNSEQUENCED
                                : 0;
  ENetPacket* packet = enet_packet_create(writer.Bytes().data(), writer.Size(), flags);
  if (packet == nullptr) return false;
  if (enet_peer_send(to, channel, packet) != 0) {
    // ENet takes over the packet only when the send succeeds; after a failure it still belongs to
    // this code.
    enet_packet_destroy(packet);
    return false;
  }
  return true;
}

bool Client::JoinRandomRoom() {
  if (!CanJoin()) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::JoinRandomRoom{});
  // Set only if the message was queued. After a false result no callback follows, and another join
  // can be tried.
  joinPending = Send(proto::kReliableChannel, true);
  pendingOperation = proto::JoinOperation::Random;
  return joinPending;
}

bool Client::CreateRoom(std::uint32_t maxPlayers, const RoomOptions& options) {
  if (!CanJoin() || !std::isfinite(options.playerTtlSeconds) || options.playerTtlSeconds < 0.0 ||
      options.playerTtlSeconds * 1000.0 > std::numeric_limits<std::uint32_t>::max()) {
    return false;
  }
  writer.Clear();
  const auto ttlMs = static_cast<std::uint32_t>(std::llround(options.playerTtlSeconds * 1000.0));
  proto::Encode(writer, proto::op::CreateRoom{maxPlayers, ttlMs});
  joinPending = Send(proto::kReliableChannel, true);
  pendingOperation = proto::JoinOperation::Create;
  return joinPending;
}

bool Client::JoinRoom(std::string_view name) {
  if (!CanJoin() || !proto::IsValidName(name)) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::JoinRoom{name});
  joinPending = Send(proto::kReliableChannel, true);
  pendingOperation = proto::JoinOperation::ByName;
  return joinPending;
}

// Takes effect here at once, without waiting for the server and without a callback.
bool Client::LeaveRoom(bool becomeInactive) {
  if (!inRoom) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::LeaveRoom{becomeInactive});
  Send(proto::kReliableChannel, true);
  // Only a player that keeps its place can come back to it.
  if (!becomeInactive) rejoinPlace.reset();
  // Whatever the server sent about the old room before it saw the leave is
  // ignored from here on, since it arrives outside a room.
  ClearRoom();
  return true;
}

// Forgets the room without telling the listener. The clock and rejoinPlace are kept, since they
// belong to the connection and to the way back.
void Client::ClearRoom() {
  inRoom = false;
  roomName.clear();
  roomCapacity = 0;
  roomPlayerTtlSeconds = 0.0;
  localActor = kNoActor;
  masterClient = kNoActor;
  players.clear();
  inactivePlayers.clear();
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
  // Puts the callbacks in the order of the ids.
  std::sort(owned.begin(), owned.end());
  // All the views go before the first callback, so the listener does not find one in the table
  // that is about to vanish.
  for (const ViewId id : owned) {
    views.erase(id);
    lastStateSeconds.erase(id);
    streamedViews.erase(id);
  }
  for (const ViewId id : owned) {
    // The listener may have left the room in the callback before; the remaining ids then mean
    // nothing to it.
    if (!inRoom) return;
    listener.OnViewDestroyed(id);
  }
}

ViewId Client::NewViewId() {
  // Numbers run on and wrap, skipping live views, so that a freed id is
  // reused as late as possible.
  for (std::uint32_t tries = 0; tries < proto::kViewIdsPerActor - 1; ++tries) {
    // Each actor has its own range of ids, so clients can pick them without asking the server. If
    // kViewIdsPerActor were 1000, actor 3 would use 3001 to 3999 and, after 999 % 999 + 1 = 1,
    // start again at 3001.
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

// Creates the view here without waiting for the server and returns its id, or 0 on failure.
// OnInstantiate is not called for it, since the caller has the id already.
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
  // The table changes after the message is queued, so a failed send leaves no view that the others
  // would not know.
  if (!Send(proto::kReliableChannel, true)) return 0;
  ViewInfo& view = views[id];
  view.id = id;
  view.templateName = templateName;
  // A room object has no owning actor, though its id comes from the range of the client that made
  // it.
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
  // Room objects are the master client's to destroy; other views belong to their owner.
  const bool allowed = it->second.IsRoomObject() ? IsMasterClient() : it->second.owner == localActor;
  if (!allowed) return false;
  writer.Clear();
  proto::Encode(writer, proto::op::DestroyView{viewId});
  Send(proto::kReliableChannel, true);
  // Removed at once, without OnViewDestroyed. If the server reports the same view later, its
  // handler finds nothing and returns.
  views.erase(it);
  lastStateSeconds.erase(viewId);
  streamedViews.erase(viewId);
  return true;
}

bool Client::DestroyPlayerViews(ActorNumber actor) {
  // Limited to the own number. Room objects stay, even those this client created.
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
  // This target needs an actor number, which SendRpcToPlayer takes and checks.
  if (target == RpcTarget::Player) return false;
  return SendRpcTo(viewId, procedureName, target, kNoActor, args, replaceCache);
}

bool Client::SendRpcToPlayer(ViewId viewId, std::string_view procedureName, ActorNumber actor,
                             std::span<const Value> args) {
  // Outside a room the list is empty, so the call is refused here.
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
    // The number replaces the name, which makes repeated calls smaller.
    proto::EncodeRpc(writer, viewId, known->second, {}, target, replaceCache, targetActor, args);
  } else {
    // Until the server has numbered the name, calls carry it in full.
    proto::EncodeRpc(writer, viewId, 0, procedureName, target, replaceCache, targetActor, args);
  }
  if (!Send(proto::kReliableChannel, true)) return false;
  // Such targets run here without a round trip through the server. This comes last because the
  // listener may leave the room or destroy the view in the callback.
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
  // The lower bound keeps the division below from meeting 0. A rate of 20 gives an interval of
  // 0.05 s.
  settings.sendRatePerSecond = std::clamp(writesPerSecond, 1, 1000);
  sendIntervalSeconds = 1.0 / settings.sendRatePerSecond;
}

// Only asks the server; masterClient changes when MasterClientSwitched arrives.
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
    // Tested for each id, since the callback for an earlier one may have left the room, destroyed
    // this view or handed over the master role.
    if (!inRoom || views.count(id) == 0 || !IsMine(id)) continue;
    stateValues.clear();
    listener.OnWriteState(id, stateValues);
    // A listener that adds no values has nothing to send this time, and the view is skipped.
    if (stateValues.empty() || !AllValid(stateValues)) continue;
    writer.Clear();
    proto::EncodeState(writer, id, stateValues);
    Send(proto::kStateChannel, false);
  }
}

// The pointer is valid only until the view is removed, so it should not be kept across callbacks
// or calls that change the table.
const ViewInfo* Client::FindView(ViewId viewId) const {
  const auto it = views.find(viewId);
  return it == views.end() ? nullptr : &it->second;
}

ActorNumber Client::OwnerOf(ViewId viewId) const {
  const ViewInfo* view = FindView(viewId);
  // kNoActor stands for an unknown view as well as a room object; IsRoomObject tells them apart.
  return view == nullptr ? kNoActor : view->owner;
}

bool Client::IsRoomObject(ViewId viewId) const {
  const ViewInfo* view = FindView(viewId);
  return view != nullptr && view->IsRoomObject();
}

bool Client::IsMine(ViewId viewId) const {
  const ViewInfo* view = FindView(viewId);
  if (view == nullptr || !inRoom) return false;
  // Room objects count as belonging to whichever client is master at the moment.
  return view->IsRoomObject() ? masterClient == localActor : view->owner == localActor;
}

// The count belongs to the ENet host, so it starts again when Connect makes a new one.
std::uint64_t Client::BytesSent() const { return host == nullptr ? 0 : host->totalSentData; }

std::uint64_t Client::BytesReceived() const { return host == nullptr ? 0 : host->totalReceivedData; }

std::vector<ViewId> Client::Views() const {
  std::vector<ViewId> ids;
  ids.reserve(views.size());
  for (const auto& entry : views) ids.push_back(entry.first);
  // Sorted, so that callers get the same order for the same set of views.
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace net
