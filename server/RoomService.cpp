#include "server/RoomService.h"

#include <enet/enet.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>
#include <variant>

namespace server {

namespace proto = net::protocol;
using proto::ActorNumber;
using proto::DisconnectCause;
using proto::JoinFailCause;
using proto::JoinOperation;
using proto::kNoActor;

namespace {

void InitializeEnetOnce() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

std::string AddressText(const ENetAddress& address) {
  char ip[64] = "?";
  enet_address_get_host_ip(&address, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(address.port);
}

// Peers beyond maxClients, kept so that a late connection hears "server full"
// instead of silence.
constexpr std::size_t kSparePeers = 32;
constexpr double kTimeoutCheckSeconds = 0.05;
constexpr enet_uint32 kEnetTimeoutLimit = 32;  // ENet's default retry count
constexpr int kExtraReadsPerPoll = 3;

}  // namespace

RoomService::RoomService(ServerSettings serviceSettings)
    : settings(std::move(serviceSettings)), logger(settings.logLevel, settings.logSink) {
  recipients.reserve(64);
}

RoomService::~RoomService() { Close(); }

double RoomService::NowSeconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - epoch).count();
}

std::uint32_t RoomService::NowMs() const {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - epoch)
                      .count();
  // Wraps after 49 days of uptime; docs/protocol.md says so.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms) & 0xffffffffu);
}

bool RoomService::Open(std::string& error) {
  if (host != nullptr) return true;
  if (const auto problem = Validate(settings)) {
    error = *problem;
    return false;
  }
  InitializeEnetOnce();
  ENetAddress address{};
  if (settings.listenHost == "0.0.0.0" || settings.listenHost == "*") {
    address.host = ENET_HOST_ANY;
  } else if (enet_address_set_host(&address, settings.listenHost.c_str()) != 0) {
    error = "cannot resolve listen host " + settings.listenHost;
    return false;
  }
  address.port = settings.listenPort;
  host = enet_host_create(&address, settings.maxClients + kSparePeers, proto::kChannelCount, 0, 0);
  if (host == nullptr) {
    error = "cannot listen on " + settings.listenHost + ":" + std::to_string(settings.listenPort);
    return false;
  }
  // ENet refuses to reassemble anything larger; what passes is judged by
  // maxMessageBytes so that oversized messages are counted.
  host->maximumPacketSize = proto::kMaxPacketBytes;
  host->maximumWaitingData = 1024 * 1024;
  ENetAddress bound{};
  boundPort = enet_socket_get_address(host->socket, &bound) == 0 ? bound.port : address.port;
  epoch = std::chrono::steady_clock::now();
  nextStatsSeconds = settings.statsIntervalSeconds;
  Log(LogLevel::Info, "listening on " + settings.listenHost + ":" + std::to_string(boundPort));
  return true;
}

void RoomService::Close() {
  if (host == nullptr) return;
  for (auto& [peer, session] : sessions) {
    peer->data = nullptr;
    enet_peer_disconnect(peer, static_cast<enet_uint32>(DisconnectCause::ServerShutdown));
  }
  // Give the disconnect commands a moment to be acknowledged.
  const auto anyDisconnecting = [this] {
    for (std::size_t i = 0; i < host->peerCount; ++i) {
      if (host->peers[i].state == ENET_PEER_STATE_DISCONNECTING) return true;
    }
    return false;
  };
  const double deadline = NowSeconds() + 0.2;
  ENetEvent event;
  enet_host_flush(host);
  while (anyDisconnecting() && NowSeconds() < deadline) {
    if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
      enet_packet_destroy(event.packet);
    }
  }
  sessions.clear();
  roomsByAge.clear();
  rooms.clear();
  playerCount = 0;
  enet_host_destroy(host);
  host = nullptr;
  UpdateGauges();
  Log(LogLevel::Info, "stopped");
}

void RoomService::Poll(double maxWaitSeconds) {
  if (host == nullptr) return;
  const double pollStartSeconds = NowSeconds();
  const auto waitMs = static_cast<enet_uint32>(std::clamp(maxWaitSeconds, 0.0, 1.0) * 1000.0);
  ENetEvent event;
  int extraReads = 0;
  int result = enet_host_service(host, &event, waitMs);
  while (result > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        HandleConnect(event.peer, event.data);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        HandleDisconnect(event.peer);
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        auto* session = static_cast<ClientSession*>(event.peer->data);
        if (session != nullptr) HandleReceive(*session, event.packet);
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    result = enet_host_check_events(host, &event);
    // One service call reads at most 256 datagrams; a busy pass reads on.
    if (result == 0 && ++extraReads <= kExtraReadsPerPoll) result = enet_host_service(host, &event, 0);
  }
  const double now = NowSeconds();
  if (now >= nextTimeoutCheckSeconds) {
    nextTimeoutCheckSeconds = now + kTimeoutCheckSeconds;
    CheckTimeouts(now);
  }
  if (settings.statsIntervalSeconds > 0.0 && now >= nextStatsSeconds) {
    nextStatsSeconds = now + settings.statsIntervalSeconds;
    LogStatistics();
  }
  UpdateGauges();
  // No flush here: the next enet_host_service sends before it waits, and
  // every pass over the peers costs time in proportion to their number.
  if (settings.pollIntervalSeconds > 0.0) {
    // Sleeping out the rest of the interval lets more datagrams gather per
    // pass, which matters with thousands of peers.
    const double rest = pollStartSeconds + settings.pollIntervalSeconds - NowSeconds();
    if (rest > 0.0) std::this_thread::sleep_for(std::chrono::duration<double>(rest));
  }
}

void RoomService::HandleConnect(ENetPeer* peer, std::uint32_t connectData) {
  peer->data = nullptr;
  if (connectData != proto::kConnectMagic) {
    Log(LogLevel::Info, "refused " + AddressText(peer->address) + ": protocol mismatch");
    enet_peer_disconnect(peer, static_cast<enet_uint32>(DisconnectCause::ProtocolMismatch));
    return;
  }
  if (sessions.size() >= settings.maxClients) {
    Log(LogLevel::Warn, "refused " + AddressText(peer->address) + ": server full");
    enet_peer_disconnect(peer, static_cast<enet_uint32>(DisconnectCause::ServerFull));
    return;
  }
  const auto timeoutMs = static_cast<enet_uint32>(settings.clientTimeoutSeconds * 1000.0);
  enet_peer_timeout(peer, kEnetTimeoutLimit, timeoutMs, timeoutMs);
  auto session = std::make_unique<ClientSession>(
      nextSessionId++, peer, AddressText(peer->address), NowSeconds(),
      settings.maxMessagesPerSecond, settings.messageBurst, settings.maxBytesPerSecond,
      settings.byteBurst);
  peer->data = session.get();
  Log(LogLevel::Debug, "client #" + std::to_string(session->id) + " connected from " + session->address);
  sessions.emplace(peer, std::move(session));
}

void RoomService::HandleDisconnect(ENetPeer* peer) {
  const auto it = sessions.find(peer);
  peer->data = nullptr;
  if (it == sessions.end()) return;
  ClientSession& session = *it->second;
  Log(LogLevel::Debug, "client #" + std::to_string(session.id) + " disconnected");
  LeaveRoom(session, false);
  LogDrops(session, std::numeric_limits<double>::infinity());
  sessions.erase(it);
}

void RoomService::CloseSession(ClientSession& session, DisconnectCause cause) {
  ENetPeer* peer = session.peer;
  Log(LogLevel::Info, "closing client #" + std::to_string(session.id) + " (" + session.address +
                          "): " + proto::ToString(cause));
  LeaveRoom(session, false);
  LogDrops(session, std::numeric_limits<double>::infinity());
  peer->data = nullptr;
  if (cause == DisconnectCause::Timeout || cause == DisconnectCause::HandshakeMissing) {
    // A silent peer would never acknowledge a graceful disconnect.
    enet_peer_disconnect_now(peer, static_cast<enet_uint32>(cause));
  } else {
    enet_peer_disconnect(peer, static_cast<enet_uint32>(cause));
  }
  sessions.erase(peer);  // session is gone from here on
}

void RoomService::CheckTimeouts(double nowSeconds) {
  std::vector<std::pair<ClientSession*, DisconnectCause>> expired;
  for (auto& [peer, session] : sessions) {
    const double quietSeconds =
        nowSeconds - (session->greeted ? session->lastHeardSeconds : session->connectedSeconds);
    if (quietSeconds > settings.clientTimeoutSeconds) {
      expired.emplace_back(session.get(),
                           session->greeted ? DisconnectCause::Timeout : DisconnectCause::HandshakeMissing);
    }
  }
  for (const auto& [session, cause] : expired) CloseSession(*session, cause);
}

void RoomService::HandleReceive(ClientSession& session, ENetPacket* packet) {
  const double now = NowSeconds();
  session.lastHeardSeconds = now;
  const std::size_t size = packet->dataLength;
  stats.AddIn(size);
  if (!session.messageAllowance.Take(1.0, now)) return Drop(session, DropReason::MessageRate);
  if (!session.byteAllowance.Take(static_cast<double>(size), now)) {
    return Drop(session, DropReason::ByteRate);
  }
  if (size > settings.maxMessageBytes) return Drop(session, DropReason::Oversized);

  proto::ClientMessage message;
  const proto::DecodeStatus status =
      proto::DecodeClientMessage({packet->data, size}, decodeZone, message);
  if (status != proto::DecodeStatus::Ok) {
    Drop(session, status == proto::DecodeStatus::UnknownOperation ? DropReason::UnknownOperation
                                                                  : DropReason::Malformed);
    // Before the handshake, garbage means the peer speaks something else.
    if (!session.greeted) CloseSession(session, DisconnectCause::ProtocolMismatch);
    return;
  }
  if (!session.greeted && !std::holds_alternative<proto::op::Hello>(message)) {
    Drop(session, DropReason::WrongState);
    CloseSession(session, DisconnectCause::HandshakeMissing);
    return;
  }
  std::visit([&](const auto& m) { Handle(session, m); }, message);
}

void RoomService::Handle(ClientSession& session, const proto::op::Hello& m) {
  if (session.greeted) return Drop(session, DropReason::WrongState);
  if (m.protocolVersion != proto::kProtocolVersion) {
    return CloseSession(session, DisconnectCause::ProtocolMismatch);
  }
  if (!proto::IsValidName(m.appVersion)) {
    return CloseSession(session, DisconnectCause::InvalidAppVersion);
  }
  session.greeted = true;
  session.appVersion = m.appVersion;
  writer.Clear();
  proto::Encode(writer, proto::ev::Welcome{proto::kProtocolVersion, NowSeconds(),
                                           static_cast<std::uint32_t>(settings.maxMessageBytes)});
  SendTo(session, proto::kReliableChannel, true);
}

bool RoomService::RefuseJoinWhileInRoom(ClientSession& session, JoinOperation operation) {
  if (session.room == nullptr) return false;
  Drop(session, DropReason::WrongState);
  SendJoinFailed(session, operation, JoinFailCause::AlreadyInRoom);
  return true;
}

void RoomService::SendJoinFailed(ClientSession& session, JoinOperation operation,
                                 JoinFailCause cause) {
  writer.Clear();
  proto::Encode(writer, proto::ev::JoinFailed{operation, cause});
  SendTo(session, proto::kReliableChannel, true);
}

void RoomService::Handle(ClientSession& session, const proto::op::JoinRandomRoom&) {
  if (RefuseJoinWhileInRoom(session, JoinOperation::Random)) return;
  for (const auto& [order, room] : roomsByAge) {
    if (room->AppVersion() == session.appVersion && !room->IsFull()) return EnterRoom(session, *room);
  }
  SendJoinFailed(session, JoinOperation::Random, JoinFailCause::NoMatchingRoom);
}

void RoomService::Handle(ClientSession& session, const proto::op::CreateRoom& m) {
  if (RefuseJoinWhileInRoom(session, JoinOperation::Create)) return;
  const std::uint32_t capacity = m.maxPlayers == 0 ? settings.defaultRoomCapacity : m.maxPlayers;
  if (capacity > settings.maxRoomCapacity) {
    Drop(session, DropReason::InvalidArgument);
    return SendJoinFailed(session, JoinOperation::Create, JoinFailCause::InvalidRequest);
  }
  if (rooms.size() >= settings.maxRooms) {
    return SendJoinFailed(session, JoinOperation::Create, JoinFailCause::RoomLimit);
  }
  std::string name = NewRoomName();
  auto room = std::make_unique<Room>(name, session.appVersion, capacity, nextRoomOrder++);
  Room& created = *room;
  roomsByAge.emplace(created.CreationOrder(), &created);
  rooms.emplace(std::move(name), std::move(room));
  Log(LogLevel::Debug, "room " + created.Name() + " created (capacity " + std::to_string(capacity) +
                           ", version " + session.appVersion + ")");
  EnterRoom(session, created);
}

void RoomService::Handle(ClientSession& session, const proto::op::JoinRoom& m) {
  if (RefuseJoinWhileInRoom(session, JoinOperation::ByName)) return;
  const auto it = rooms.find(std::string(m.roomName));
  // A room of another application version does not exist for this client.
  if (it == rooms.end() || it->second->AppVersion() != session.appVersion) {
    return SendJoinFailed(session, JoinOperation::ByName, JoinFailCause::RoomNotFound);
  }
  if (it->second->IsFull()) {
    return SendJoinFailed(session, JoinOperation::ByName, JoinFailCause::RoomFull);
  }
  EnterRoom(session, *it->second);
}

std::string RoomService::NewRoomName() {
  // No 0/O or 1/I, so a name read aloud is typed right.
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string name(6, 'A');
  do {
    for (char& c : name) c = kAlphabet[pick(random)];
  } while (rooms.count(name) != 0);
  return name;
}

void RoomService::EnterRoom(ClientSession& session, Room& room) {
  const ActorNumber actor = room.AddMember(&session);
  session.room = &room;
  session.actor = actor;
  ++playerCount;

  writer.Clear();
  proto::Encode(writer, proto::ev::JoinedRoom{room.Name(), actor, room.MasterClient(),
                                              room.Capacity(), room.Actors()});
  SendTo(session, proto::kReliableChannel, true);
  // The joiner learns the room's procedure names, then the views that exist,
  // then the buffered messages in send order: each only refers to what came
  // before it.
  const auto& names = room.ProcedureNames();
  for (std::uint32_t i = 0; i < names.size(); ++i) {
    writer.Clear();
    proto::Encode(writer, proto::ev::ProcedureName{i, names[i]});
    SendTo(session, proto::kReliableChannel, true);
  }
  ClientSession* const joiner[] = {&session};
  for (const ViewRecord* view : room.ViewsInCreationOrder()) {
    SendToMany(joiner, proto::kReliableChannel, true, view->instantiatePacket);
  }
  for (const BufferedMessage& message : room.Buffered()) {
    SendToMany(joiner, proto::kReliableChannel, true, message.packet);
  }

  writer.Clear();
  proto::Encode(writer, proto::ev::PlayerEntered{actor});
  CollectMembers(room, actor);
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
  Log(LogLevel::Debug, "client #" + std::to_string(session.id) + " joined room " + room.Name() +
                           " as actor " + std::to_string(actor));
}

void RoomService::LeaveRoom(ClientSession& session, bool becomeInactive) {
  if (session.room == nullptr) return;
  Room& room = *session.room;
  const ActorNumber actor = session.actor;
  const std::optional<ActorNumber> newMaster = room.RemoveMember(actor);
  session.room = nullptr;
  session.actor = kNoActor;
  --playerCount;
  if (room.IsEmpty()) {
    const std::string name = room.Name();
    Log(LogLevel::Debug, "room " + name + " closed");
    roomsByAge.erase(room.CreationOrder());
    rooms.erase(name);  // room is gone from here on
    return;
  }
  // Receivers drop the leaver's own views on this event; room objects stay.
  CollectMembers(room, kNoActor);
  writer.Clear();
  proto::Encode(writer, proto::ev::PlayerLeft{actor, becomeInactive});
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
  if (newMaster) {
    writer.Clear();
    proto::Encode(writer, proto::ev::MasterClientSwitched{*newMaster});
    SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
  }
}

void RoomService::Handle(ClientSession& session, const proto::op::LeaveRoom& m) {
  if (session.room == nullptr) return Drop(session, DropReason::WrongState);
  LeaveRoom(session, m.becomeInactive);
}

void RoomService::Handle(ClientSession& session, const proto::op::Instantiate& m) {
  if (session.room == nullptr) return Drop(session, DropReason::WrongState);
  Room& room = *session.room;
  if (proto::CreatorOfView(m.viewId) != session.actor || m.viewId % proto::kViewIdsPerActor == 0 ||
      room.FindView(m.viewId) != nullptr) {
    return Drop(session, DropReason::InvalidArgument);
  }
  if (m.roomObject && room.MasterClient() != session.actor) {
    return Drop(session, DropReason::NoRight);
  }
  if (room.ViewCount() >= settings.maxViewsPerRoom) return Drop(session, DropReason::ViewLimit);
  const ActorNumber owner = m.roomObject ? kNoActor : session.actor;
  writer.Clear();
  proto::Encode(writer, proto::ev::Instantiated{m.viewId, owner, std::string(m.templateName),
                                                m.position, m.rotation, m.group, NowMs()});
  room.AddView(m.viewId, owner, {writer.Bytes().begin(), writer.Bytes().end()});
  CollectMembers(room, session.actor);
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
}

void RoomService::Handle(ClientSession& session, const proto::op::DestroyView& m) {
  if (session.room == nullptr) return Drop(session, DropReason::WrongState);
  Room& room = *session.room;
  const ViewRecord* view = room.FindView(m.viewId);
  if (view == nullptr) return Drop(session, DropReason::UnknownView);
  const bool allowed = view->IsRoomObject() ? room.MasterClient() == session.actor
                                            : view->owner == session.actor;
  if (!allowed) return Drop(session, DropReason::NoRight);
  room.RemoveView(m.viewId);
  writer.Clear();
  proto::Encode(writer, proto::ev::ViewDestroyed{m.viewId, session.actor});
  CollectMembers(room, session.actor);
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
}

void RoomService::Handle(ClientSession& session, const proto::op::DestroyPlayerViews& m) {
  if (session.room == nullptr) return Drop(session, DropReason::WrongState);
  if (m.actor != session.actor) return Drop(session, DropReason::NoRight);
  Room& room = *session.room;
  room.RemoveViewsOf(session.actor);
  writer.Clear();
  proto::Encode(writer, proto::ev::PlayerViewsDestroyed{session.actor});
  CollectMembers(room, session.actor);
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
}

void RoomService::Handle(ClientSession& session, const proto::op::Rpc& m) {
  if (session.room == nullptr) return Drop(session, DropReason::WrongState);
  Room& room = *session.room;
  if (room.FindView(m.viewId) == nullptr) return Drop(session, DropReason::UnknownView);

  ClientSession* target = nullptr;
  if (m.target == proto::RpcTarget::Player) {
    target = room.Member(m.targetActor);
    if (target == nullptr) return Drop(session, DropReason::InvalidArgument);
  }
  std::uint32_t index = m.procedureIndex;
  if (!m.procedureName.empty()) {
    if (const auto known = room.ProcedureIndex(m.procedureName)) {
      index = *known;
    } else {
      if (room.ProcedureNames().size() >= settings.maxProcedureNames) {
        return Drop(session, DropReason::InvalidArgument);
      }
      index = room.AddProcedure(m.procedureName);
      // Everyone learns the name before the first call that uses its index.
      writer.Clear();
      proto::Encode(writer, proto::ev::ProcedureName{index, std::string(m.procedureName)});
      CollectMembers(room, kNoActor);
      SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
    }
  } else if (!room.HasProcedure(index)) {
    return Drop(session, DropReason::InvalidArgument);
  }

  writer.Clear();
  proto::EncodeRpcRelay(writer, m.viewId, index, session.actor, NowMs(), m.args);
  if (proto::IsBuffered(m.target) &&
      !room.Buffer(m.viewId, index, m.replaceCache, writer.Bytes(), settings.maxBufferedMessages,
                   settings.maxBufferedBytes)) {
    return Drop(session, DropReason::BufferFull);
  }
  if (target != nullptr) {
    recipients.assign(1, target);
  } else {
    CollectMembers(room, proto::RelaysToSender(m.target) ? kNoActor : session.actor);
  }
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
}

void RoomService::Handle(ClientSession& session, const proto::op::State& m) {
  if (session.room == nullptr) return Drop(session, DropReason::WrongState);
  Room& room = *session.room;
  const ViewRecord* view = room.FindView(m.viewId);
  if (view == nullptr) return Drop(session, DropReason::UnknownView);
  if (room.ControllerOf(*view) != session.actor) return Drop(session, DropReason::NoRight);
  writer.Clear();
  proto::EncodeStateRelay(writer, m.viewId, session.actor, NowMs(), m.values);
  CollectMembers(room, session.actor);
  SendToMany(recipients, proto::kStateChannel, false, writer.Bytes());
}

void RoomService::Handle(ClientSession& session, const proto::op::SetMasterClient& m) {
  if (session.room == nullptr) return Drop(session, DropReason::WrongState);
  Room& room = *session.room;
  if (!room.HasMember(m.actor)) return Drop(session, DropReason::InvalidArgument);
  if (room.MasterClient() == m.actor) return;  // naming the current master changes nothing
  room.SetMasterClient(m.actor);
  writer.Clear();
  proto::Encode(writer, proto::ev::MasterClientSwitched{m.actor});
  CollectMembers(room, kNoActor);
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
}

void RoomService::Handle(ClientSession& session, const proto::op::Ping& m) {
  writer.Clear();
  proto::Encode(writer, proto::ev::Pong{m.clientTimeSeconds, NowSeconds()});
  SendTo(session, proto::kStateChannel, false);
}

void RoomService::CollectMembers(const Room& room, ActorNumber except) {
  recipients.clear();
  for (const RoomMember& member : room.Members()) {
    if (member.actor != except) recipients.push_back(member.session);
  }
}

void RoomService::SendTo(ClientSession& session, std::uint8_t channel, bool reliable) {
  ClientSession* const one[] = {&session};
  SendToMany(one, channel, reliable, writer.Bytes());
}

void RoomService::SendToMany(std::span<ClientSession* const> to, std::uint8_t channel,
                             bool reliable, std::span<const std::uint8_t> bytes) {
  if (to.empty() || bytes.empty()) return;
  // Pongs go unsequenced so that a late one is still a time sample.
  const enet_uint32 flags = reliable ? ENET_PACKET_FLAG_RELIABLE
                            : (bytes[0] == static_cast<std::uint8_t>(proto::Opcode::Pong))
                                ? ENET_PACKET_FLAG_UNSEQUENCED
                                : 0;
  // One packet, shared by reference among all recipients.
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
  if (packet == nullptr) return;
  std::size_t sent = 0;
  for (ClientSession* session : to) {
    if (enet_peer_send(session->peer, channel, packet) == 0) ++sent;
  }
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
  stats.AddOut(sent, bytes.size());
}

void RoomService::Drop(ClientSession& session, DropReason reason) {
  stats.AddDrop(reason);
  ++session.unloggedDrops[static_cast<std::size_t>(reason)];
  LogDrops(session, NowSeconds());
}

void RoomService::LogDrops(ClientSession& session, double nowSeconds) {
  const bool flushAll = std::isinf(nowSeconds);
  if (!flushAll && nowSeconds - session.lastDropLogSeconds < settings.dropLogIntervalSeconds) return;
  std::string reasons;
  for (std::size_t i = 0; i < kDropReasonCount; ++i) {
    const std::uint32_t count = session.unloggedDrops[i];
    if (count == 0) continue;
    if (!reasons.empty()) reasons += ", ";
    reasons += std::string(ToString(static_cast<DropReason>(i))) + " " + std::to_string(count);
    session.unloggedDrops[i] = 0;
  }
  if (reasons.empty()) return;
  if (!flushAll) session.lastDropLogSeconds = nowSeconds;
  std::string where = session.room != nullptr ? ", actor " + std::to_string(session.actor) +
                                                    " in room " + session.room->Name()
                                              : "";
  Log(LogLevel::Warn, "client #" + std::to_string(session.id) + " (" + session.address + where +
                          ") dropped: " + reasons);
}

void RoomService::LogStatistics() {
  const StatsSnapshot now = stats.Snapshot();
  const double seconds = std::max(1e-3, settings.statsIntervalSeconds);
  const auto rate = [seconds](std::uint64_t a, std::uint64_t b) {
    return std::to_string(static_cast<std::uint64_t>(std::llround(static_cast<double>(a - b) / seconds)));
  };
  std::string line = "stats: rooms " + std::to_string(now.rooms) + ", players " +
                     std::to_string(now.players) + ", clients " + std::to_string(now.clients) +
                     "; in " + rate(now.messagesIn, lastStats.messagesIn) + " msg/s " +
                     rate(now.bytesIn, lastStats.bytesIn) + " B/s; out " +
                     rate(now.messagesOut, lastStats.messagesOut) + " msg/s " +
                     rate(now.bytesOut, lastStats.bytesOut) + " B/s; drops " +
                     std::to_string(now.TotalDrops() - lastStats.TotalDrops());
  std::string reasons;
  for (std::size_t i = 0; i < kDropReasonCount; ++i) {
    const std::uint64_t count = now.drops[i] - lastStats.drops[i];
    if (count == 0) continue;
    reasons += (reasons.empty() ? "" : ", ") + std::string(ToString(static_cast<DropReason>(i))) +
               " " + std::to_string(count);
  }
  if (!reasons.empty()) line += " (" + reasons + ")";
  Log(LogLevel::Info, line);
  lastStats = now;
}

void RoomService::UpdateGauges() { stats.SetGauges(rooms.size(), playerCount, sessions.size()); }

}  // namespace server
