/*
 * Runs a game server's network loop on one thread and turns client messages into room changes and
 * relayed events. Poll takes ENet events and hands packets to HandleReceive, which charges the
 * allowances, decodes, and picks the Handle overload for the message. Handlers change the Room,
 * encode one event into the shared writer, fill the shared recipients list and send. With a
 * directory configured, joins may wait for an answer that comes back through HandleAnswer.
 * Sessions own the connection state, while rooms hold plain pointers to them, so a session must
 * leave its room before it is erased.
 */
#include "server/RoomService.h"

#include <arpa/inet.h>
#include <enet/enet.h>
#include <poll.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <thread>
#include <variant>

#include "server/SettingsFile.h"
#include "server/Token.h"

namespace server {

namespace proto = net::protocol;
using proto::ActorNumber;
using proto::DisconnectCause;
using proto::JoinFailCause;
using proto::JoinOperation;
using proto::kNoActor;
using proto::Opcode;

namespace {

// ENet's initialisation is global to the process, so call_once keeps a second service, or a second
// Open, from running it again.
void InitializeEnetOnce() {
  static std::once_flag once;
  std::call_once(once, [] { enet_initialize(); });
}

// If the address can't be turned into text the buffer keeps its "?", so log lines still show the
// port, as in "?:7777".
std::string AddressText(const ENetAddress& address) {
  char ip[64] = "?";
  enet_address_get_host_ip(&address, ip, sizeof ip);
  return std::string(ip) + ":" + std::to_string(address.port);
}

// Peers beyond maxClients, kept so that a late connection hears "server full"
// instead of silence.
constexpr std::size_t kSparePeers = 32;
// Timeouts, waiting refusal notices and expired inactive players are looked at 20 times a second
// at the most, because the check walks the whole session table.
constexpr double kTimeoutCheckSeconds = 0.05;
constexpr enet_uint32 kEnetTimeoutLimit = 32;  // ENet's default retry count
// Each ENet read takes up to 256 datagrams, so three extra reads let a busy pass take about 4 x
// 256 = 1024 before the timeouts and statistics get their turn.
constexpr int kExtraReadsPerPoll = 3;
// Join random offers the directory this many of the node's own open rooms.
constexpr std::size_t kLocalRoomsOffered = 16;

// Drop uses this to tell joins from other messages: an opcode with a join operation is answered
// with JoinFailed, and nullopt means the refusal goes out as a collected notice.
std::optional<JoinOperation> JoinOperationOf(std::uint8_t opcode) {
  switch (static_cast<Opcode>(opcode)) {
    case Opcode::JoinRandomRoom: return JoinOperation::Random;
    case Opcode::CreateRoom: return JoinOperation::Create;
    case Opcode::JoinRoom: return JoinOperation::ByName;
    case Opcode::RejoinRoom: return JoinOperation::Rejoin;
    case Opcode::JoinWithTicket: return JoinOperation::Ticket;
    default: return std::nullopt;
  }
}

// Set by the datagram check below when a sender on this thread began a
// packet above the ceiling; the loop then closes it.
thread_local bool tooLargeSeen = false;

// Goes through memcpy because a field inside a datagram may sit at an unaligned address. Two- and
// four-byte values are turned from network to host order; other sizes come back as they were
// stored.
template <typename T>
T ReadBig(const enet_uint8* at) {
  T value{};
  std::memcpy(&value, at, sizeof value);
  if constexpr (sizeof(T) == 2) return ntohs(value);
  if constexpr (sizeof(T) == 4) return ntohl(value);
  return value;
}

// Looks at every datagram before ENet does. ENet never acknowledges a
// fragment of a packet above its maximum packet size, so such a sender's
// reliable channel would stall until the connection times out; the service
// closes it at once instead. The check only reads; ENet then handles the
// datagram as it always does.
int ENET_CALLBACK CheckDatagram(ENetHost* host, ENetEvent*) {
  // Returning 0 hands the datagram on to ENet, and this function does so on each path. Its sole
  // effect is to mark the session and raise tooLargeSeen. The session can't be closed here,
  // because ENet is in the middle of receiving and still uses the peer.
  const enet_uint8* data = host->receivedData;
  const std::size_t length = host->receivedDataLength;
  if (length < 2) return 0;
  // The first two bytes mix flags, session bits and the peer id. For example 0x9005 gives the
  // sent-time flag (0x8000), session bits 0x1000 and peer id 5; both masks must be cleared before
  // the id is used as an index.
  const enet_uint16 rawPeerId = ReadBig<enet_uint16>(data);
  const enet_uint16 flags = rawPeerId & ENET_PROTOCOL_HEADER_FLAG_MASK;
  const enet_uint16 peerId = rawPeerId & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
  // Compressed commands can't be walked as they stand. The range test guards the array access
  // below and also lets a first connect through, since that carries ENet's highest id, 0xfff,
  // instead of a slot.
  if ((flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0 || peerId >= host->peerCount) return 0;
  ENetPeer& peer = host->peers[peerId];
  // The peer id is what the sender claims, so the address must match the one the slot belongs to;
  // otherwise one host's datagram could mark another client's session.
  if (peer.address.host != host->receivedAddress.host || peer.address.port != host->receivedAddress.port) {
    return 0;
  }
  auto* session = static_cast<ClientSession*>(peer.data);
  // A slot has no session before HandleConnect accepts it, after a refusal, or once CloseSession
  // has let go of it.
  if (session == nullptr) return 0;
  // The header is four bytes with the sent time and two without it, so the first command begins at
  // offset 4 or 2.
  std::size_t offset = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader)
                                                                           : offsetof(ENetProtocolHeader, sentTime);
  while (offset + sizeof(ENetProtocolCommandHeader) <= length) {
    const enet_uint8 command = data[offset] & ENET_PROTOCOL_COMMAND_MASK;
    // An unknown command has no known size, so the walk can't find the one after it and stops.
    if (command == ENET_PROTOCOL_COMMAND_NONE || command >= ENET_PROTOCOL_COMMAND_COUNT) return 0;
    const std::size_t size = enet_protocol_command_size(command);
    if (size == 0 || offset + size > length) return 0;
    const enet_uint8* at = data + offset;
    std::size_t payload = 0;
    // Send commands are followed by their data, whose length must be skipped too. A reliable send
    // has a six-byte command, so with 100 bytes of data the next command starts 106 bytes further
    // on. The other commands carry nothing after their fixed part.
    switch (command) {
      case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
        payload = ReadBig<enet_uint16>(at + offsetof(ENetProtocolSendReliable, dataLength));
        break;
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
        payload = ReadBig<enet_uint16>(at + offsetof(ENetProtocolSendUnreliable, dataLength));
        break;
      case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
        payload = ReadBig<enet_uint16>(at + offsetof(ENetProtocolSendUnsequenced, dataLength));
        break;
      case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
      // Reliable and unreliable fragments share one layout, so both are read through
      // ENetProtocolSendFragment. totalLength is the size of the whole packet, so the first
      // fragment seen is enough to judge it.
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
        payload = ReadBig<enet_uint16>(at + offsetof(ENetProtocolSendFragment, dataLength));
        if (ReadBig<enet_uint32>(at + offsetof(ENetProtocolSendFragment, totalLength)) > host->maximumPacketSize) {
          session->sentTooLarge = true;
          tooLargeSeen = true;
          return 0;
        }
        break;
      default:
        break;
    }
    offset += size + payload;
  }
  return 0;
}

}  // namespace

RoomService::RoomService(ServerSettings serviceSettings)
    : settings(std::move(serviceSettings)), logger(settings.logLevel, settings.logSink) {
  // The list is refilled for each broadcast and keeps its memory, so sends to up to 64 players
  // need no allocation for it.
  recipients.reserve(64);
}

RoomService::~RoomService() { Close(); }

// Seconds since Open on the steady clock. Changes to the wall clock therefore can't cause or delay
// a timeout, and values from before a new Open don't compare with later ones.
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

// Does nothing when already open. The cheap checks come before the socket is made, so their
// failures leave nothing to undo. The directory starts last because it advertises the port that
// was really bound and signals through wakeSignal.
bool RoomService::Open(std::string& error) {
  if (host != nullptr) return true;
  if (const auto problem = Validate(settings)) {
    error = *problem;
    return false;
  }
  if (wakeSignal.Fd() < 0) {
    error = "cannot create the wake-up descriptor";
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
  // The spare peers come on top of maxClients, and HandleConnect does the real limiting. The two
  // zeros leave the bandwidth in both directions unlimited.
  host = enet_host_create(&address, settings.maxClients + kSparePeers, proto::kChannelCount, 0, 0);
  if (host == nullptr) {
    error = "cannot listen on " + settings.listenHost + ":" + std::to_string(settings.listenPort);
    return false;
  }
  // ENet reassembles packets up to the format's ceiling; what passes is
  // judged by maxMessageBytes so that oversized messages are counted, and a
  // packet above the ceiling closes its connection (CheckDatagram).
  host->maximumPacketSize = proto::kMaxPacketBytes;
  // Caps what one peer may keep in memory waiting for delivery, such as half-received fragments,
  // at 1 MiB.
  host->maximumWaitingData = 1024 * 1024;
  host->intercept = &CheckDatagram;
  ENetAddress bound{};
  // With listen port 0 the system picks the port, so it is read back from the socket; the
  // configured one serves if that fails.
  boundPort = enet_socket_get_address(host->socket, &bound) == 0 ? bound.port : address.port;
  // The clock restarts here, and nextStatsSeconds is a time on this clock: with an interval of 60
  // the first statistics line is due 60 seconds after opening.
  epoch = std::chrono::steady_clock::now();
  nextStatsSeconds = settings.statsIntervalSeconds;
  Log(LogLevel::Info, "listening on " + settings.listenHost + ":" + std::to_string(boundPort));

  if (!settings.redisHost.empty()) {
    DirectorySettings cluster;
    cluster.redisHost = settings.redisHost;
    cluster.redisPort = settings.redisPort;
    std::string publicHost;
    std::uint16_t publicPort = 0;
    ParseListenAddress(settings.publicAddress, publicHost, publicPort);
    // A public address without a port takes the bound one: host "game" with port 0 and a bound
    // port of 7777 is advertised as "game:7777".
    cluster.publicAddress = publicHost + ":" + std::to_string(publicPort == 0 ? boundPort : publicPort);
    cluster.nodeExpirySeconds = settings.nodeExpirySeconds;
    cluster.heartbeatIntervalSeconds = settings.heartbeatIntervalSeconds;
    cluster.ticketExpirySeconds = settings.ticketExpirySeconds;
    cluster.errorIntervalSeconds = settings.directoryErrorIntervalSeconds;
    directory = std::make_unique<Directory>(std::move(cluster), logger, wakeSignal);
    directory->Start();
  }
  return true;
}

// Safe to call twice, as the destructor may do after an explicit call: the second finds no host.
// Rooms are dropped as a whole without PlayerLeft events, since each client is told
// ServerShutdown.
void RoomService::Close() {
  if (host == nullptr) return;
  for (auto& [peer, session] : sessions) {
    // With the pointer cleared, neither the datagram check nor a late event can reach a session
    // that is about to be destroyed.
    peer->data = nullptr;
    enet_peer_disconnect(peer, static_cast<enet_uint32>(DisconnectCause::ServerShutdown));
  }
  // Leaves the directory with all its rooms while the clients are told.
  if (directory) directory->Stop();
  // Give the disconnect commands a moment to be acknowledged.
  const auto anyDisconnecting = [this] {
    for (std::size_t i = 0; i < host->peerCount; ++i) {
      if (host->peers[i].state == ENET_PEER_STATE_DISCONNECTING) return true;
    }
    return false;
  };
  // Waits 0.2 seconds at the most and ends sooner once no peer is still disconnecting. Packets
  // that arrive meanwhile are destroyed unread, as ENet hands their ownership to the caller.
  const double deadline = NowSeconds() + 0.2;
  ENetEvent event;
  enet_host_flush(host);
  while (anyDisconnecting() && NowSeconds() < deadline) {
    if (enet_host_service(host, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_RECEIVE) {
      enet_packet_destroy(event.packet);
    }
  }
  // The directory was given references to the logger and the wake signal and is destroyed while
  // both still exist. The host goes last, since the loop above and the peers need it.
  directory.reset();
  sessions.clear();
  sessionsById.clear();
  roomsByAge.clear();
  rooms.clear();
  playerCount = 0;
  inactivePlayerCount = 0;
  enet_host_destroy(host);
  host = nullptr;
  UpdateGauges();
  Log(LogLevel::Info, "stopped");
}

// Sleeps until the socket has data, the directory signals or the time is up. The signal is cleared
// before the answers are taken, so one that arrives in between raises it again and isn't missed.
// Socket data is left for ENet to read.
void RoomService::WaitForTraffic(std::uint32_t waitMs) {
  pollfd fds[2] = {{host->socket, POLLIN, 0}, {wakeSignal.Fd(), POLLIN, 0}};
  if (poll(fds, 2, static_cast<int>(waitMs)) > 0 && (fds[1].revents & POLLIN) != 0) wakeSignal.Clear();
}

// One pass of the loop: directory answers, network events, oversized senders, timeouts, statistics
// and gauges, then the rest of the poll interval. It waits for traffic when the first look finds
// nothing to do. The wait is held to between 0 and 1 second, so 0.25 becomes 250 ms and 5 becomes
// 1000 ms.
void RoomService::Poll(double maxWaitSeconds) {
  if (host == nullptr) return;
  const double pollStartSeconds = NowSeconds();
  const auto waitMs = static_cast<enet_uint32>(std::clamp(maxWaitSeconds, 0.0, 1.0) * 1000.0);
  HandleDirectoryAnswers();
  ENetEvent event;
  int extraReads = 0;
  int result = enet_host_service(host, &event, 0);
  if (result == 0 && waitMs > 0) {
    // ENet's own wait watches only its socket; the directory's answers must
    // wake the loop too.
    WaitForTraffic(waitMs);
    HandleDirectoryAnswers();
    result = enet_host_service(host, &event, 0);
  }
  while (result > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        HandleConnect(event.peer, event.data);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        HandleDisconnect(event.peer);
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        // The session is null for refused peers and for those already closed by CloseSession,
        // whose last packets may still arrive. Such packets are dropped, but must still be
        // destroyed.
        auto* session = static_cast<ClientSession*>(event.peer->data);
        if (session != nullptr) HandleReceive(*session, event.packet);
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    // Takes events ENet has already queued without touching the socket. When none are left the
    // socket is read again, a limited number of times, so that constant traffic can't hold off the
    // work after the loop. A negative result, an error, ends the loop as well.
    result = enet_host_check_events(host, &event);
    // One service call reads at most 256 datagrams; a busy pass reads on.
    if (result == 0 && ++extraReads <= kExtraReadsPerPoll) result = enet_host_service(host, &event, 0);
  }
  // Done after the event loop, when ENet is no longer inside a receive and its peers may be
  // disconnected.
  if (tooLargeSeen) CloseTooLargeSenders();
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
    if (rest > 0.0) SleepUnlessAnswered(rest);
  }
}

// Used for the rest of the poll interval. Without a directory nothing can wake the loop early, so
// a plain sleep will do.
void RoomService::SleepUnlessAnswered(double seconds) {
  if (!directory) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return;
  }
  // A directory answer ends the sleep: a player waiting for its join should
  // not wait for the batch as well.
  pollfd wake = {wakeSignal.Fd(), POLLIN, 0};
  const auto ns = static_cast<long long>(seconds * 1e9);
  // ppoll is used for its nanosecond timeout: 0.0125 seconds become 0 s and 12500000 ns, which a
  // timeout in whole milliseconds would cut to 12.
  const timespec timeout = {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
  if (ppoll(&wake, 1, &timeout, nullptr) <= 0) return;
  wakeSignal.Clear();
  HandleDirectoryAnswers();
  // The answers have just queued replies to players, and the next pass that would send them may
  // still be some time off. The remaining sleep isn't taken up again.
  enet_host_flush(host);
}

// Makes the session once the connect value and the client limit are passed. A refused peer gets no
// session, so its data pointer stays null and HandleReceive isn't called for it.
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
  // Equal minimum and maximum make ENet give up on unacknowledged data after clientTimeoutSeconds,
  // whatever its retry count says.
  enet_peer_timeout(peer, kEnetTimeoutLimit, timeoutMs, timeoutMs);
  auto session = std::make_unique<ClientSession>(
      nextSessionId++, peer, AddressText(peer->address), NowSeconds(),
      settings.maxMessagesPerSecond, settings.messageBurst, settings.maxBytesPerSecond,
      settings.byteBurst);
  peer->data = session.get();
  Log(LogLevel::Debug, "client #" + std::to_string(session->id) + " connected from " + session->address);
  // sessions owns the object and sessionsById just points to it, so the plain pointer must be
  // stored before the move. Both entries are erased together. Ids count upwards, which lets a late
  // directory answer be matched without holding a pointer.
  sessionsById.emplace(session->id, session.get());
  sessions.emplace(peer, std::move(session));
}

// Called when ENet reports the end of a connection. After a refusal or a graceful CloseSession the
// session is already gone and just the peer's pointer is cleared. Otherwise the player is detached
// as lost, so it may keep its place in a room with a time-to-live.
void RoomService::HandleDisconnect(ENetPeer* peer) {
  const auto it = sessions.find(peer);
  peer->data = nullptr;
  if (it == sessions.end()) return;
  ClientSession& session = *it->second;
  Log(LogLevel::Debug, "client #" + std::to_string(session.id) + " disconnected");
  DetachFromRoom(session, Departure::ConnectionLost);
  LogDrops(session, std::numeric_limits<double>::infinity());
  sessionsById.erase(session.id);
  sessions.erase(it);
}

// Ends a session from the server's side. Detaching comes first because the room's member record
// points to the session; the peer is copied because it is needed as the key for the erase. Callers
// must not touch the session afterwards.
void RoomService::CloseSession(ClientSession& session, DisconnectCause cause) {
  ENetPeer* peer = session.peer;
  Log(LogLevel::Info, "closing client #" + std::to_string(session.id) + " (" + session.address +
                          "): " + proto::ToString(cause));
  DetachFromRoom(session, Departure::ConnectionLost);
  LogDrops(session, std::numeric_limits<double>::infinity());
  peer->data = nullptr;
  if (cause == DisconnectCause::Timeout || cause == DisconnectCause::HandshakeMissing) {
    // A silent peer would never acknowledge a graceful disconnect.
    enet_peer_disconnect_now(peer, static_cast<enet_uint32>(cause));
  } else {
    enet_peer_disconnect(peer, static_cast<enet_uint32>(cause));
  }
  sessionsById.erase(session.id);
  sessions.erase(peer);  // session is gone from here on
}

void RoomService::CloseTooLargeSenders() {
  tooLargeSeen = false;
  // Collected first, because CloseSession erases from the map this loop walks.
  std::vector<ClientSession*> senders;
  for (auto& [peer, session] : sessions) {
    if (session->sentTooLarge) senders.push_back(session.get());
  }
  for (ClientSession* session : senders) {
    CountDrop(*session, DropReason::Oversized);
    CloseSession(*session, DisconnectCause::MessageTooLarge);
  }
}

// Closes quiet sessions, sends refusal notices that have come due, and expires inactive players.
// Before the handshake the time runs from the connection and not from the last packet, so a peer
// can't hold a slot by sending things that aren't a Hello.
void RoomService::CheckTimeouts(double nowSeconds) {
  std::vector<std::pair<ClientSession*, DisconnectCause>> expired;
  for (auto& [peer, session] : sessions) {
    const double quietSeconds =
        nowSeconds - (session->greeted ? session->lastHeardSeconds : session->connectedSeconds);
    if (quietSeconds > settings.clientTimeoutSeconds) {
      expired.emplace_back(session.get(),
                           session->greeted ? DisconnectCause::Timeout : DisconnectCause::HandshakeMissing);
    } else if (session->refusalsWaiting) {
      FlushRefusals(*session, nowSeconds);
    }
  }
  for (const auto& [session, cause] : expired) CloseSession(*session, cause);
  ExpireInactivePlayers(nowSeconds);
}

// Takes one packet through the size and rate checks, the decoder and the handshake check, then to
// its handler. Even a refused packet counts as a sign of life and in the incoming statistics. The
// caller destroys the packet afterwards, so handlers copy what must outlive the call.
void RoomService::HandleReceive(ClientSession& session, ENetPacket* packet) {
  const double now = NowSeconds();
  session.lastHeardSeconds = now;
  const std::size_t size = packet->dataLength;
  stats.AddIn(size);
  // Opcodes are positive fixints; anything else has none to report.
  currentOpcode = size > 0 && packet->data[0] < 0x80 ? packet->data[0] : 0;
  // Both allowances are charged before decoding, so traffic above the limits costs no parsing.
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
    // The drop comes before the close because CloseSession writes the outstanding drop counts to
    // the log and then erases the session.
    Drop(session, DropReason::WrongState);
    CloseSession(session, DisconnectCause::HandshakeMissing);
    return;
  }
  std::visit([&](const auto& m) { Handle(session, m); }, message);
}

// Opens the session for the other messages. The application version is kept because it separates
// the rooms: a client can only see and join rooms of its own version. A second Hello is dropped,
// so the version can't change later.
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

// Each join handler calls this first; true means the refusal is already sent. joinPending covers
// the time between AskDirectory and HandleAnswer, when the player is in no room yet: without it a
// second join could take a second place.
bool RoomService::RefuseJoin(ClientSession& session, JoinOperation operation) {
  if (session.room == nullptr && !session.joinPending) return false;
  CountDrop(session, DropReason::WrongState);
  SendJoinFailed(session, operation, JoinFailCause::AlreadyInRoom);
  return true;
}

void RoomService::SendJoinFailed(ClientSession& session, JoinOperation operation, JoinFailCause cause) {
  writer.Clear();
  proto::Encode(writer, proto::ev::JoinFailed{operation, cause});
  SendTo(session, proto::kReliableChannel, true);
}

// The request carries the session's id and not a pointer, since the client may be gone when the
// answer comes. HandleAnswer clears joinPending, so each request must lead to an answer before
// this client can try again.
void RoomService::AskDirectory(ClientSession& session, JoinOperation operation, PlaceRequest request) {
  session.joinPending = true;
  session.pendingOperation = operation;
  request.sessionId = session.id;
  request.appVersion = session.appVersion;
  directory->Ask(std::move(request));
}

// Offers the directory some of this node's own rooms that have a place free and match the version,
// then waits for its choice. Without a ready directory the choice is made here at once.
void RoomService::Handle(ClientSession& session, const proto::op::JoinRandomRoom&) {
  if (RefuseJoin(session, JoinOperation::Random)) return;
  if (!DirectoryReady()) return JoinRandomHere(session);
  PlaceRequest request;
  request.kind = PlaceRequest::Kind::JoinRandom;
  for (const auto& [order, room] : roomsByAge) {
    if (request.localRooms.size() == kLocalRoomsOffered) break;
    if (room->AppVersion() == session.appVersion && !room->IsFull()) request.localRooms.push_back(room->Name());
  }
  AskDirectory(session, JoinOperation::Random, std::move(request));
}

// Used without a directory and as the fallback when its answer can't be followed. The directory
// hasn't counted this player, so EnterRoom is told to report it.
void RoomService::JoinRandomHere(ClientSession& session) {
  for (const auto& [order, room] : roomsByAge) {
    if (room->AppVersion() == session.appVersion && !room->IsFull()) return EnterRoom(session, *room, false);
  }
  SendJoinFailed(session, JoinOperation::Random, JoinFailCause::NoMatchingRoom);
}

void RoomService::Handle(ClientSession& session, const proto::op::CreateRoom& m) {
  if (RefuseJoin(session, JoinOperation::Create)) return;
  // A request for 0 players takes the default capacity. The time-to-live is compared in
  // milliseconds: with a limit of 60 seconds, 60000 passes and 60001 is refused.
  const std::uint32_t capacity = m.maxPlayers == 0 ? settings.defaultRoomCapacity : m.maxPlayers;
  if (capacity > settings.maxRoomCapacity ||
      static_cast<double>(m.playerTtlMs) > settings.maxPlayerTtlSeconds * 1000.0) {
    CountDrop(session, DropReason::InvalidArgument);
    return SendJoinFailed(session, JoinOperation::Create, JoinFailCause::InvalidRequest);
  }
  // Remembered because the directory's answer may leave the creation to this node, and CreateHere
  // then needs the values the client asked for.
  session.pendingCapacity = capacity;
  session.pendingPlayerTtlMs = m.playerTtlMs;
  if (!DirectoryReady()) return CreateHere(session, capacity, m.playerTtlMs);
  PlaceRequest request;
  request.kind = PlaceRequest::Kind::Create;
  request.capacity = capacity;
  request.playerTtlMs = m.playerTtlMs;
  AskDirectory(session, JoinOperation::Create, std::move(request));
}

// Makes a room under a name that is free on this node; the loop draws again on a clash. The
// directory is told of the room with one player already in it, which is why EnterRoom is called
// with directoryCounted true: reporting the creator again would count it twice.
void RoomService::CreateHere(ClientSession& session, std::uint32_t capacity, std::uint32_t playerTtlMs) {
  if (rooms.size() >= settings.maxRooms) {
    return SendJoinFailed(session, JoinOperation::Create, JoinFailCause::RoomLimit);
  }
  std::string name;
  do {
    name = NewRoomName(random);
  } while (rooms.count(name) != 0);
  Room& room = MakeRoom(name, session.appVersion, capacity, playerTtlMs);
  if (directory) directory->RoomOpened(name, session.appVersion, capacity, 1);
  EnterRoom(session, room, true);
}

// The room is owned by rooms, while roomsByAge points to the same object, so the two entries must
// come and go together, as in RemovePlayer. The caller has to put a player in right away, since
// rooms are closed when their last player is removed.
Room& RoomService::MakeRoom(const std::string& name, const std::string& appVersion,
                            std::uint32_t capacity, std::uint32_t playerTtlMs) {
  auto room = std::make_unique<Room>(name, appVersion, capacity, nextRoomOrder++, playerTtlMs / 1000.0);
  Room& created = *room;
  roomsByAge.emplace(created.CreationOrder(), &created);
  rooms.emplace(name, std::move(room));
  Log(LogLevel::Debug, "room " + name + " created (capacity " + std::to_string(capacity) +
                           ", version " + appVersion + ")");
  return created;
}

Room* RoomService::FindRoom(const std::string& name) {
  const auto it = rooms.find(name);
  return it == rooms.end() ? nullptr : it->second.get();
}

// The name is copied into the session because the message is gone by the time an answer arrives;
// HandleAnswer then uses it to look for the room on this node.
void RoomService::Handle(ClientSession& session, const proto::op::JoinRoom& m) {
  if (RefuseJoin(session, JoinOperation::ByName)) return;
  session.pendingRoomName = m.roomName;
  if (!DirectoryReady()) return JoinByNameHere(session, session.pendingRoomName);
  PlaceRequest request;
  request.kind = PlaceRequest::Kind::JoinByName;
  request.roomName = m.roomName;
  AskDirectory(session, JoinOperation::ByName, std::move(request));
}

void RoomService::JoinByNameHere(ClientSession& session, const std::string& roomName) {
  Room* room = FindRoom(roomName);
  // A room of another application version does not exist for this client.
  if (room == nullptr || room->AppVersion() != session.appVersion) {
    // The other version gets the same answer as a name that doesn't exist, so the client doesn't
    // learn that the room is there.
    return SendJoinFailed(session, JoinOperation::ByName, JoinFailCause::RoomNotFound);
  }
  if (room->IsFull()) return SendJoinFailed(session, JoinOperation::ByName, JoinFailCause::RoomFull);
  EnterRoom(session, *room, false);
}

void RoomService::Handle(ClientSession& session, const proto::op::JoinWithTicket& m) {
  if (RefuseJoin(session, JoinOperation::Ticket)) return;
  // Tickets are the directory's: a server on its own never makes one.
  if (!directory) return SendJoinFailed(session, JoinOperation::Ticket, JoinFailCause::TicketRefused);
  // Unlike the other joins there is no fallback to this node's rooms, because the ticket can't be
  // checked without the directory. The client is told Unavailable, which differs from a refused
  // ticket.
  if (!directory->Reachable()) return SendJoinFailed(session, JoinOperation::Ticket, JoinFailCause::Unavailable);
  PlaceRequest request;
  request.kind = PlaceRequest::Kind::Redeem;
  request.roomName = m.roomName;
  request.ticket = m.ticket;
  AskDirectory(session, JoinOperation::Ticket, std::move(request));
}

void RoomService::HandleDirectoryAnswers() {
  if (!directory) return;
  for (const PlaceAnswer& answer : directory->TakeAnswers()) HandleAnswer(answer);
}

void RoomService::SendRedirect(ClientSession& session, JoinOperation operation, const PlaceAnswer& answer) {
  writer.Clear();
  proto::Encode(writer, proto::ev::Redirect{operation, answer.address, answer.roomName, answer.ticket});
  SendTo(session, proto::kReliableChannel, true);
  stats.AddRedirect();
  Log(LogLevel::Debug, "client #" + std::to_string(session.id) + " sent to " + answer.address +
                           " for room " + answer.roomName);
}

// Finishes a join that AskDirectory began. Local means a place on this node was already counted by
// the directory, so the code must either use it or give it back. The other outcomes took no place
// here: they end in a redirect, a failure, or an attempt on this node's own rooms.
void RoomService::HandleAnswer(const PlaceAnswer& answer) {
  using Outcome = PlaceAnswer::Outcome;
  using Kind = PlaceRequest::Kind;
  const auto found = sessionsById.find(answer.sessionId);
  // The client may have gone meanwhile; a place taken for it is given back.
  ClientSession* session = found == sessionsById.end() ? nullptr : found->second;
  // Cleared before anything else, so whichever way this ends the client may join again.
  if (session != nullptr) session->joinPending = false;

  if (answer.outcome == Outcome::Local) {
    if (answer.createsRoom) {
      // Two kinds of request can end in a new room here: a create and a ticket redeemed for a room
      // that doesn't exist yet. The failure must name the operation the client sent.
      const JoinOperation operation = answer.kind == Kind::Create ? JoinOperation::Create : JoinOperation::Ticket;
      if (session == nullptr || rooms.count(answer.roomName) != 0 || rooms.size() >= settings.maxRooms) {
        // Withdraws the room the directory has noted. When a room of this name is already running
        // here the entry is left alone, as removing it would hide that room from the cluster.
        if (rooms.count(answer.roomName) == 0) directory->RoomClosed(answer.roomName);
        if (session != nullptr) SendJoinFailed(*session, operation, JoinFailCause::RoomLimit);
        return;
      }
      Room& room = MakeRoom(answer.roomName, session->appVersion, answer.capacity, answer.playerTtlMs);
      return EnterRoom(*session, room, true);
    }
    Room* room = FindRoom(answer.roomName);
    if (session != nullptr && room != nullptr && !room->IsFull() && room->AppVersion() == session->appVersion) {
      return EnterRoom(*session, *room, true);
    }
    // The room went or filled up meanwhile.
    directory->PlayersChanged(answer.roomName, -1);
    if (session == nullptr) return;
    switch (answer.kind) {
      case Kind::JoinRandom: return JoinRandomHere(*session);
      case Kind::JoinByName: return JoinByNameHere(*session, answer.roomName);
      default:
        return SendJoinFailed(*session, JoinOperation::Ticket,
                              room == nullptr ? JoinFailCause::RoomNotFound : JoinFailCause::RoomFull);
    }
  }
  if (session == nullptr) return;  // an unused ticket expires by itself
  switch (answer.kind) {
    case Kind::JoinRandom:
      if (answer.outcome == Outcome::Redirect) return SendRedirect(*session, JoinOperation::Random, answer);
      if (answer.outcome == Outcome::Unavailable) return JoinRandomHere(*session);
      return SendJoinFailed(*session, JoinOperation::Random, JoinFailCause::NoMatchingRoom);
    case Kind::JoinByName:
      if (answer.outcome == Outcome::Redirect) return SendRedirect(*session, JoinOperation::ByName, answer);
      if (answer.outcome == Outcome::Full) {
        return SendJoinFailed(*session, JoinOperation::ByName, JoinFailCause::RoomFull);
      }
      // Unavailable, or not in the directory: a room of this node is still served.
      return JoinByNameHere(*session, session->pendingRoomName);
    case Kind::Create:
      if (answer.outcome == Outcome::Redirect) return SendRedirect(*session, JoinOperation::Create, answer);
      // Reached for outcomes other than Local and Redirect, such as an unavailable directory: the
      // room is made on this node from the values saved in the session.
      return CreateHere(*session, session->pendingCapacity, session->pendingPlayerTtlMs);
    case Kind::Redeem:
      return SendJoinFailed(*session, JoinOperation::Ticket,
                            answer.outcome == Outcome::Unavailable ? JoinFailCause::Unavailable
                                                                   : JoinFailCause::TicketRefused);
  }
}

// Brings a player back under its old actor number with its views. It is settled on this node
// without asking the directory, since the place was held here and stayed counted while the player
// was away; that is why no PlayersChanged follows.
void RoomService::Handle(ClientSession& session, const proto::op::RejoinRoom& m) {
  if (RefuseJoin(session, JoinOperation::Rejoin)) return;
  Room* room = FindRoom(std::string(m.roomName));
  if (room == nullptr || room->AppVersion() != session.appVersion) {
    return SendJoinFailed(session, JoinOperation::Rejoin, JoinFailCause::RoomNotFound);
  }
  const RoomMember* member = room->FindMember(m.actor);
  // One answer for a wrong actor and a wrong token, so that neither can be
  // probed; a room without a time-to-live keeps nobody to rejoin.
  if (member == nullptr || room->PlayerTtlSeconds() <= 0.0 || !SameToken(member->rejoinToken, m.token)) {
    CountDrop(session, DropReason::InvalidArgument);
    return SendJoinFailed(session, JoinOperation::Rejoin, JoinFailCause::RejoinRefused);
  }
  if (member->IsActive()) {
    // The old connection has not noticed its loss yet: it gives way.
    ClientSession& old = *member->session;
    // Detaching turns the member inactive, which Reactivate and the counter below rely on. It also
    // clears the old session's room, so the detach inside CloseSession does nothing. The member
    // can't belong to the asking session, because RefuseJoin has turned away players already in a
    // room.
    DetachFromRoom(old, Departure::ConnectionLost);
    CloseSession(old, DisconnectCause::Replaced);
  }
  // A new token for each return makes the one used just now worthless.
  const proto::Token token = NewToken();
  const bool becameMaster = room->Reactivate(m.actor, &session, token);
  // The counts move together: this undoes the increment in DetachFromRoom, and playerCount goes up
  // because it covers active players.
  --inactivePlayerCount;
  session.room = room;
  session.actor = m.actor;
  ++playerCount;
  SendRoomState(session, *room, token);
  writer.Clear();
  proto::Encode(writer, proto::ev::PlayerRejoined{m.actor});
  // The returning player is left out: JoinedRoom already gave it the member lists and the master
  // client.
  CollectMembers(*room, m.actor);
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
  if (becameMaster) {
    writer.Clear();
    proto::Encode(writer, proto::ev::MasterClientSwitched{m.actor});
    SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
  }
  stats.AddRejoin();
  Log(LogLevel::Debug, "client #" + std::to_string(session.id) + " rejoined room " + room->Name() +
                           " as actor " + std::to_string(m.actor));
}

void RoomService::SendRoomState(ClientSession& session, Room& room, const proto::Token& rejoinToken) {
  writer.Clear();
  proto::Encode(writer, proto::ev::JoinedRoom{room.Name(), session.actor, room.MasterClient(), room.Capacity(),
                                              static_cast<std::uint32_t>(std::llround(room.PlayerTtlSeconds() * 1000.0)),
                                              rejoinToken, room.ActiveActors(), room.InactiveActors()});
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
}

// The caller has checked that the room has a place and the right version. directoryCounted is true
// when the directory already knows of this player, from its own answer or from RoomOpened;
// otherwise the change is reported here. The joiner gets the room's state first, then the others
// hear PlayerEntered.
void RoomService::EnterRoom(ClientSession& session, Room& room, bool directoryCounted) {
  const proto::Token token = NewToken();
  const ActorNumber actor = room.AddMember(&session, token);
  session.room = &room;
  session.actor = actor;
  ++playerCount;
  if (directory && !directoryCounted) directory->PlayersChanged(room.Name(), +1);
  SendRoomState(session, room, token);
  writer.Clear();
  proto::Encode(writer, proto::ev::PlayerEntered{actor});
  CollectMembers(room, actor);
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
  Log(LogLevel::Debug, "client #" + std::to_string(session.id) + " joined room " + room.Name() +
                           " as actor " + std::to_string(actor));
}

// Takes the session out of its room, by keeping the place for a while or by giving it up. Both
// fields are cleared at the start, so a second call for the same session does nothing. An explicit
// Leave gives up the place even in a room with a time-to-live.
void RoomService::DetachFromRoom(ClientSession& session, Departure departure) {
  if (session.room == nullptr) return;
  Room& room = *session.room;
  const ActorNumber actor = session.actor;
  session.room = nullptr;
  session.actor = kNoActor;
  --playerCount;
  if (departure != Departure::Leave && room.PlayerTtlSeconds() > 0.0) {
    // The place, views and buffered calls wait for the player's return.
    const std::optional<ActorNumber> newMaster = room.Deactivate(actor, NowSeconds() + room.PlayerTtlSeconds());
    ++inactivePlayerCount;
    CollectMembers(room, kNoActor);
    writer.Clear();
    proto::Encode(writer, proto::ev::PlayerInactive{actor});
    SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
    // kNoActor means that nobody active is left to hear of a new master; the next player to come
    // back takes over in Reactivate.
    if (newMaster && *newMaster != kNoActor) {
      writer.Clear();
      proto::Encode(writer, proto::ev::MasterClientSwitched{*newMaster});
      SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
    }
    return;
  }
  RemovePlayer(room, actor, departure == Departure::LeaveInactive);
}

// Removes a player for good, whether it was active or had been waiting, and closes the room when
// it was the last. The inactive count is corrected first, while the member record still exists to
// show its state.
void RoomService::RemovePlayer(Room& room, ActorNumber actor, bool inactiveFlag) {
  if (const RoomMember* member = room.FindMember(actor); member != nullptr && !member->IsActive()) {
    --inactivePlayerCount;
  }
  const std::optional<ActorNumber> newMaster = room.RemoveMember(actor);
  if (room.IsEmpty()) {
    // Copied because the room's own string dies with it. roomsByAge is erased before rooms, since
    // its key is read from the room.
    const std::string name = room.Name();
    Log(LogLevel::Debug, "room " + name + " closed");
    if (directory) directory->RoomClosed(name);
    roomsByAge.erase(room.CreationOrder());
    rooms.erase(name);  // room is gone from here on
    return;
  }
  if (directory) directory->PlayersChanged(room.Name(), -1);
  // Receivers drop the leaver's own views on this event; room objects stay.
  CollectMembers(room, kNoActor);
  writer.Clear();
  proto::Encode(writer, proto::ev::PlayerLeft{actor, inactiveFlag});
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
  if (newMaster) {
    writer.Clear();
    proto::Encode(writer, proto::ev::MasterClientSwitched{*newMaster});
    SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
  }
}

// Gathers names and actor numbers before removing anyone: a removal can erase a room and would
// disturb the walk over rooms. Names stay valid where pointers to rooms would not. The count lets
// servers without inactive players skip the search.
void RoomService::ExpireInactivePlayers(double nowSeconds) {
  if (inactivePlayerCount == 0) return;
  std::vector<std::pair<std::string, ActorNumber>> expired;
  for (const auto& [name, room] : rooms) {
    for (const ActorNumber actor : room->ExpiredInactive(nowSeconds)) expired.emplace_back(name, actor);
  }
  for (const auto& [name, actor] : expired) {
    // An earlier removal may have closed the room.
    if (Room* room = FindRoom(name)) RemovePlayer(*room, actor, false);
  }
}

void RoomService::Handle(ClientSession& session, const proto::op::LeaveRoom& m) {
  if (session.room == nullptr) return Drop(session, DropReason::WrongState);
  // A player that asks to become inactive keeps its place if the room has a time-to-live. In a
  // room without one it is removed, and the others see the flag in PlayerLeft. The leaver itself
  // gets no event.
  DetachFromRoom(session, m.becomeInactive ? Departure::LeaveInactive : Departure::Leave);
}

// Creates a view under an id the client chose. The id must come from the sender's own range, must
// not be a multiple of kViewIdsPerActor and must be free, which keeps two clients from claiming
// the same one at the same moment.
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
  // A room object has no owner, so it stays when its creator leaves and is controlled by whoever
  // is master client then.
  const ActorNumber owner = m.roomObject ? kNoActor : session.actor;
  writer.Clear();
  proto::Encode(writer, proto::ev::Instantiated{m.viewId, owner, std::string(m.templateName),
                                                m.position, m.rotation, m.group, NowMs()});
  // The encoded event is copied into the room before it is sent, so later joiners get the same
  // bytes, with the time of the creation and not of their joining.
  room.AddView(m.viewId, owner, {writer.Bytes().begin(), writer.Bytes().end()});
  CollectMembers(room, session.actor);
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
}

void RoomService::Handle(ClientSession& session, const proto::op::DestroyView& m) {
  if (session.room == nullptr) return Drop(session, DropReason::WrongState);
  Room& room = *session.room;
  const ViewRecord* view = room.FindView(m.viewId);
  if (view == nullptr) return Drop(session, DropReason::UnknownView);
  // The right is worked out before RemoveView, which destroys the record that view points to.
  // Buffered calls on the view go with it, so later joiners don't get calls for a view they were
  // never sent.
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
  // A player can clear its own views alone. Room objects aren't touched, even those it created,
  // because they have no owner.
  if (m.actor != session.actor) return Drop(session, DropReason::NoRight);
  Room& room = *session.room;
  room.RemoveViewsOf(session.actor);
  writer.Clear();
  proto::Encode(writer, proto::ev::PlayerViewsDestroyed{session.actor});
  CollectMembers(room, session.actor);
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
}

// Relays a procedure call and, for buffered targets, keeps it for later joiners. The view and the
// target player are checked before a new procedure name is added, so a call refused for those
// reasons leaves no name behind.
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
  // A name in the message takes precedence over the index. The first call that uses a name gives
  // it the next index, and later calls may send the index alone.
  if (!m.procedureName.empty()) {
    if (const auto known = room.ProcedureIndex(m.procedureName)) {
      index = *known;
    } else {
      if (room.ProcedureNames().size() >= settings.maxProcedureNames) {
        return Drop(session, DropReason::ProcedureLimit);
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
  // Buffering comes before sending: if the store is full the call isn't relayed at all, so present
  // players and later joiners don't end up with different histories.
  if (proto::IsBuffered(m.target) &&
      !room.Buffer(m.viewId, index, m.replaceCache, writer.Bytes(), settings.maxBufferedMessages,
                   settings.maxBufferedBytes)) {
    return Drop(session, DropReason::BufferFull);
  }
  // A call to one player reuses the shared list with a single entry, so the send below serves both
  // cases.
  if (target != nullptr) {
    recipients.assign(1, target);
  } else {
    CollectMembers(room, proto::RelaysToSender(m.target) ? kNoActor : session.actor);
  }
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
}

// Relays a view's state from its controller: the owner, or the master client for a room object. It
// goes unreliably on its own channel and isn't stored, so a lost update is made good by the next
// one and doesn't hold back reliable events.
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
  if (!room.HasActiveMember(m.actor)) return Drop(session, DropReason::InvalidArgument);
  if (room.MasterClient() == m.actor) return;  // naming the current master changes nothing
  room.SetMasterClient(m.actor);
  writer.Clear();
  proto::Encode(writer, proto::ev::MasterClientSwitched{m.actor});
  // The sender is included, so it learns of the change from the same event as the others.
  CollectMembers(room, kNoActor);
  SendToMany(recipients, proto::kReliableChannel, true, writer.Bytes());
}

void RoomService::Handle(ClientSession& session, const proto::op::Ping& m) {
  writer.Clear();
  // The client's own time comes back untouched, so the client can work out the round trip with its
  // clock alone and use the server's time to estimate the offset.
  proto::Encode(writer, proto::ev::Pong{m.clientTimeSeconds, NowSeconds()});
  SendTo(session, proto::kStateChannel, false);
}

// Fills the shared recipients list, which holds until the next call. Inactive players have no
// session and are skipped. Passing kNoActor leaves nobody out, because members are numbered from
// 1.
void RoomService::CollectMembers(const Room& room, ActorNumber except) {
  recipients.clear();
  for (const RoomMember& member : room.Members()) {
    if (member.IsActive() && member.actor != except) recipients.push_back(member.session);
  }
}

// Sends whatever the shared writer holds, so the event must be encoded just before, with no other
// encoding in between.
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
  // ENet adds a reference for each peer that accepts the packet and frees it after the last one.
  // If no peer took it the count is still 0 and it must be freed here.
  if (packet->referenceCount == 0) enet_packet_destroy(packet);
  stats.AddOut(sent, bytes.size());
}

// Refuses a message and tells the client. Before the handshake the drop is just counted. A refused
// join gets its own failure at once, while other refusals are gathered by reason and go out
// through FlushRefusals at a limited rate.
void RoomService::Drop(ClientSession& session, DropReason reason) {
  CountDrop(session, reason);
  if (!session.greeted) return;
  // Each join is answered, whatever became of it.
  if (const auto operation = JoinOperationOf(currentOpcode)) {
    return SendJoinFailed(session, *operation, JoinFailCause::InvalidRequest);
  }
  const auto i = static_cast<std::size_t>(reason);
  ++session.untoldRefusals[i];
  session.lastRefusedOpcode[i] = currentOpcode;
  session.refusalsWaiting = true;
  FlushRefusals(session, NowSeconds());
}

// Counts a drop without telling the client, for callers that send their own answer or close the
// session. Drop builds on it, so both paths reach the statistics and the log.
void RoomService::CountDrop(ClientSession& session, DropReason reason) {
  stats.AddDrop(reason);
  ++session.unloggedDrops[static_cast<std::size_t>(reason)];
  LogDrops(session, NowSeconds());
}

// Sends one notice per reason, no more often than refusalIntervalSeconds. With 1 second, refusals
// of one reason at 10.0, 10.2 and 10.4 give a notice with count 1 at 10.0, if none was sent
// shortly before, and one with count 2 soon after 11.0. CheckTimeouts sends the second one, as
// long as refusalsWaiting stays set.
void RoomService::FlushRefusals(ClientSession& session, double nowSeconds) {
  bool waiting = false;
  for (std::size_t i = 0; i < kDropReasonCount; ++i) {
    if (session.untoldRefusals[i] == 0) continue;
    if (nowSeconds - session.lastRefusalSeconds[i] < settings.refusalIntervalSeconds) {
      waiting = true;
      continue;
    }
    // A writer of its own leaves the shared one untouched, so a notice can go out without spoiling
    // an event being prepared.
    noticeWriter.Clear();
    proto::Encode(noticeWriter, proto::ev::Refused{static_cast<DropReason>(i), session.untoldRefusals[i],
                                                   session.lastRefusedOpcode[i]});
    ClientSession* const one[] = {&session};
    SendToMany(one, proto::kReliableChannel, true, noticeWriter.Bytes());
    session.untoldRefusals[i] = 0;
    session.lastRefusalSeconds[i] = nowSeconds;
  }
  session.refusalsWaiting = waiting;
}

// Joins the drops since the last line into one warning, at most once per dropLogIntervalSeconds
// for a client. An infinite time, passed when the session ends, skips that wait so that the last
// counts aren't lost; it isn't stored as the time of the last line.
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
  // The counters run on from the start, so the rates come from the difference to the last
  // snapshot: 1500 more messages over a 10 second interval give 150 msg/s. The lower bound keeps
  // the division away from zero.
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
  if (now.inactivePlayers > 0) line += "; inactive " + std::to_string(now.inactivePlayers);
  if (directory) {
    line += "; redirects " + std::to_string(now.redirects - lastStats.redirects) +
            (directory->Reachable() ? "" : "; directory away");
  }
  std::string reasons;
  for (std::size_t i = 0; i < kDropReasonCount; ++i) {
    const std::uint64_t count = now.drops[i] - lastStats.drops[i];
    if (count == 0) continue;
    reasons += (reasons.empty() ? "" : ", ") + std::string(ToString(static_cast<DropReason>(i))) +
               " " + std::to_string(count);
  }
  if (!reasons.empty()) line += " (" + reasons + ")";
  Log(LogLevel::Info, line);
  // Kept as the base for the next line; without it the rates and drops would be totals since the
  // start.
  lastStats = now;
}

// Copies the present counts into the statistics at the end of each pass and after closing.
// LogStatistics runs before this in Poll, so its line shows the counts from the end of the pass
// before.
void RoomService::UpdateGauges() {
  stats.SetGauges(rooms.size(), playerCount, sessions.size(), inactivePlayerCount);
}

}  // namespace server
