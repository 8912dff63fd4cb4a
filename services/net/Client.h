#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <msgpack.hpp>

#include "server/protocol/MessageWriter.h"
#include "server/protocol/Messages.h"
#include "services/net/ClientListener.h"
#include "services/net/ServerClock.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace net {

struct ClientSettings {
  double connectTimeoutSeconds = 5.0;     // to reach the server and finish the handshake
  double timeoutSeconds = 10.0;           // an established link silent this long is lost
  double pingIntervalSeconds = 1.0;       // time samples; they also keep the link alive
  double disconnectWaitSeconds = 1.0;     // for the server to acknowledge a disconnect
  int sendRatePerSecond = 10;             // state stream writes
};

// How a room this client creates behaves.
struct RoomOptions {
  // A player that drops or leaves asking to keep its place keeps its actor
  // number, views and buffered calls this long, so that it can rejoin; 0:
  // it leaves at once. The server caps it (300 s by default).
  double playerTtlSeconds = 60.0;
};

// The game's side of the room service. The game calls Service() once per
// frame; it never blocks. Everything else is bookkeeping on this thread: a
// Client must be used from one thread only.
class Client {
 public:
  // The listener is not owned and must outlive the client.
  explicit Client(ClientListener& clientListener, ClientSettings clientSettings = {});
  ~Client();
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  // Starts connecting; OnConnected or OnConnectionFailed follows. False when
  // already connected or connecting, or the version is no valid name.
  bool Connect(const std::string& host, std::uint16_t port, std::string_view appVersion);
  // OnDisconnected(ClientRequest) follows once the server has acknowledged
  // it, or after disconnectWaitSeconds.
  void Disconnect();
  // Sends and receives what is due and makes every notification.
  void Service();

  // Each is refused (false) outside a connection or, for the joins, inside a
  // room or while another join is pending. When the service answers on
  // another node, the client follows it there by itself: the listener hears
  // one OnJoinedRoom (or one failure) all the same.
  bool JoinRandomRoom();
  bool CreateRoom(std::uint32_t maxPlayers, const RoomOptions& options = {});
  bool JoinRoom(std::string_view roomName);
  // With becomeInactive the player keeps its place for the room's player
  // time-to-live and may come back with RejoinRoom.
  bool LeaveRoom(bool becomeInactive);
  // Back into the room this client was last in, under its old actor number,
  // after a lost connection or LeaveRoom(true); connects to the room's node
  // when needed (without OnConnected). OnRejoinedRoom, OnRejoinFailed or,
  // when the node cannot be reached, OnConnectionFailed follows. False when
  // there is nothing to rejoin, or while in a room, joining or disconnecting.
  bool RejoinRoom();
  bool CanRejoin() const { return rejoinPlace.has_value(); }

  // A new view owned by this player, known to every player of the room and to
  // later joiners while this player stays. Returns its id, or 0 when refused.
  ViewId Instantiate(std::string_view templateName, const Vec3& position, const Quat& rotation,
                     std::uint8_t group = 0);
  // The same as a room object, which stays when players leave. Master only.
  ViewId InstantiateRoomObject(std::string_view templateName, const Vec3& position,
                               const Quat& rotation, std::uint8_t group = 0);
  // Its owner, or the master client for a room object, may destroy a view.
  bool Destroy(ViewId viewId);
  // Destroys every view this player owns; actor must be the local player.
  bool DestroyPlayerViews(ActorNumber actor);

  // Calls a procedure on a view. For All and AllBuffered the listener runs it
  // before this returns. replaceCache keeps only this latest buffered call of
  // the same procedure on the view.
  bool SendRpc(ViewId viewId, std::string_view procedureName, RpcTarget target,
               std::span<const Value> args, bool replaceCache = false);
  // To one player only, relayed by the server even when that is this player.
  bool SendRpcToPlayer(ViewId viewId, std::string_view procedureName, ActorNumber actor,
                       std::span<const Value> args);

  // Whether this client writes and reads the state stream of a view. Only
  // the view's controller writes; every other client reads states of any
  // known view whether it streams it or not.
  void SetStateStream(ViewId viewId, bool streamed);
  void SetSendRate(int writesPerSecond);
  // Asks the service to make a player the master client; every player,
  // this one included, learns it through OnMasterClientSwitched.
  bool SetMasterClient(ActorNumber actor);

  bool IsConnected() const { return state == State::Connected; }
  bool InRoom() const { return inRoom; }
  bool IsMasterClient() const { return inRoom && masterClient == localActor; }
  ActorNumber LocalActorNumber() const { return inRoom ? localActor : kNoActor; }
  ActorNumber MasterClientActor() const { return inRoom ? masterClient : kNoActor; }
  // Active players in the room, ascending; empty outside a room.
  const std::vector<ActorNumber>& Players() const { return players; }
  // Players that dropped and keep their places, ascending.
  const std::vector<ActorNumber>& InactivePlayers() const { return inactivePlayers; }
  const std::string& RoomName() const { return roomName; }
  std::uint32_t RoomCapacity() const { return roomCapacity; }
  double RoomPlayerTtlSeconds() const { return roomPlayerTtlSeconds; }

  // Valid until the next call on this client.
  const ViewInfo* FindView(ViewId viewId) const;
  ActorNumber OwnerOf(ViewId viewId) const;
  bool IsRoomObject(ViewId viewId) const;
  // This client controls the view: it owns it, or it is a room object and
  // this client is the master.
  bool IsMine(ViewId viewId) const;
  std::vector<ViewId> Views() const;

  // The room's shared clock in seconds; 0 before the first time sample.
  double ServerTime() const { return clock.ServerTime(LocalSeconds()); }
  double RoundTripSeconds() const { return clock.RoundTripSeconds(); }
  // Server events this client could not use (malformed or about unknown views).
  std::uint64_t DroppedEvents() const { return droppedEvents; }
  // Joins that another node answered.
  std::uint64_t RedirectsFollowed() const { return redirectsFollowed; }
  // UDP payload of the current connection, ENet's headers and resends
  // included; 0 without one.
  std::uint64_t BytesSent() const;
  std::uint64_t BytesReceived() const;

 private:
  enum class State { Disconnected, Connecting, Handshaking, Connected, Disconnecting };

  double LocalSeconds() const;
  void HandleEnetEvent(std::uint8_t type, std::uint32_t data, std::span<const std::uint8_t> bytes);
  void HandlePacket(std::span<const std::uint8_t> bytes);
  void Handle(const protocol::ev::Welcome& e);
  void Handle(const protocol::ev::JoinedRoom& e);
  void Handle(const protocol::ev::JoinFailed& e);
  void Handle(const protocol::ev::PlayerEntered& e);
  void Handle(const protocol::ev::PlayerLeft& e);
  void Handle(const protocol::ev::MasterClientSwitched& e);
  void Handle(const protocol::ev::ProcedureName& e);
  void Handle(const protocol::ev::Instantiated& e);
  void Handle(const protocol::ev::ViewDestroyed& e);
  void Handle(const protocol::ev::PlayerViewsDestroyed& e);
  void Handle(const protocol::ev::RpcEvent& e);
  void Handle(const protocol::ev::StateEvent& e);
  void Handle(const protocol::ev::Pong& e);
  void Handle(const protocol::ev::Redirect& e);
  void Handle(const protocol::ev::PlayerInactive& e);
  void Handle(const protocol::ev::PlayerRejoined& e);
  void Handle(const protocol::ev::Refused& e);

  // A second connection, to the node that answers a join: opened on a
  // Redirect (or a rejoin on another node), it replaces the first once the
  // room is joined there, and is dropped if the join fails.
  struct Hop {
    ENetPeer* peer = nullptr;  // owned by host
    enum class Stage { Connecting, Greeting, Joining } stage = Stage::Connecting;
    std::string nodeHost;
    std::uint16_t nodePort = 0;
    std::string appVersion;
    std::string roomName;
    protocol::Token ticket{};  // a redirect's; a rejoin sends rejoinPlace's token
    bool rejoin = false;
    double deadlineSeconds = 0.0;
    double helloSentSeconds = 0.0;
    double welcomeServerSeconds = 0.0;
    double welcomeReceivedSeconds = 0.0;
    std::size_t maxMessageBytes = protocol::kMaxPacketBytes;
  };
  // Where this client can come back to.
  struct RejoinPlace {
    std::string nodeHost;
    std::uint16_t nodePort = 0;
    std::uint32_t nodeIp = 0;  // as ENet resolved it
    std::string appVersion;
    std::string roomName;
    ActorNumber actor = kNoActor;
    protocol::Token token{};
  };

  void StartHop(const std::string& address, std::string hopAppVersion, std::string hopRoomName,
                const protocol::Token& ticket, bool rejoin);
  void HandleHopEvent(std::uint8_t type, std::uint32_t data, std::span<const std::uint8_t> bytes);
  void FinishHop();
  void AbandonHop();
  void HopFailed(JoinFailCause cause);
  void ReportJoinFailure(JoinFailCause cause);
  void SendRejoin(ENetPeer* to);

  void Fail(DisconnectCause cause);     // before OnConnected
  void Lost(DisconnectCause cause);     // after OnConnected
  void CloseLink();
  void ClearRoom();
  void RemoveViewsOf(ActorNumber owner);
  ViewId NewViewId();
  ViewId InstantiateAs(std::string_view templateName, const Vec3& position, const Quat& rotation,
                       std::uint8_t group, bool roomObject);
  bool SendRpcTo(ViewId viewId, std::string_view procedureName, RpcTarget target,
                 ActorNumber targetActor, std::span<const Value> args, bool replaceCache);
  void SendPing();
  void WriteStates();
  bool Send(std::uint8_t channel, bool reliable) { return SendOn(peer, channel, reliable); }
  bool SendOn(ENetPeer* to, std::uint8_t channel, bool reliable);
  bool CanJoin() const { return state == State::Connected && !inRoom && !joinPending; }

  ClientListener& listener;
  ClientSettings settings;
  std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();

  ENetHost* host = nullptr;  // owned; one per connection attempt
  ENetPeer* peer = nullptr;  // owned by host; the node this client talks to
  State state = State::Disconnected;
  std::string appVersion;
  std::string nodeHost;  // of peer
  std::uint16_t nodePort = 0;
  std::optional<Hop> hop;
  std::optional<RejoinPlace> rejoinPlace;
  bool rejoinOnWelcome = false;  // this connection was opened to rejoin
  double deadlineSeconds = 0.0;  // of the connection attempt or the disconnect
  std::size_t serverMaxMessageBytes = protocol::kMaxPacketBytes;
  bool pendingAddressFailure = false;

  ServerClock clock;
  double nextPingSeconds = 0.0;
  int quickPingsLeft = 0;
  double helloSentSeconds = 0.0;

  bool inRoom = false;
  bool joinPending = false;
  protocol::JoinOperation pendingOperation = protocol::JoinOperation::Random;
  std::string roomName;
  std::uint32_t roomCapacity = 0;
  double roomPlayerTtlSeconds = 0.0;
  ActorNumber localActor = kNoActor;
  ActorNumber masterClient = kNoActor;
  std::vector<ActorNumber> players;
  std::vector<ActorNumber> inactivePlayers;
  std::unordered_map<ViewId, ViewInfo> views;
  std::unordered_map<ViewId, double> lastStateSeconds;  // newest state read per view
  std::unordered_set<ViewId> streamedViews;
  std::uint32_t nextViewNumber = 1;
  // The room's procedure table, learnt from the server.
  std::vector<std::string> procedureNames;
  std::unordered_map<std::string, std::uint32_t> procedureIndexByName;

  double sendIntervalSeconds = 0.1;
  double nextStateWriteSeconds = 0.0;
  std::vector<Value> stateValues;

  msgpack::zone decodeZone;
  protocol::MessageWriter writer;
  std::uint64_t droppedEvents = 0;
  std::uint64_t redirectsFollowed = 0;
};

}  // namespace net
