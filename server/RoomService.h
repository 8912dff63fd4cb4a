#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <msgpack.hpp>

#include "server/ClientSession.h"
#include "server/Logger.h"
#include "server/Room.h"
#include "server/ServerSettings.h"
#include "server/ServerStats.h"
#include "server/protocol/MessageWriter.h"
#include "server/protocol/Messages.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPacket ENetPacket;

namespace server {

// The room service on one ENet host: handshake, rooms, relay and limits.
// Everything but Stats() and NowSeconds() must be called from one thread.
class RoomService {
 public:
  explicit RoomService(ServerSettings serviceSettings);
  ~RoomService();
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  // Binds the socket. On failure returns false and says why in error.
  bool Open(std::string& error);
  // Waits up to maxWaitSeconds for traffic, handles all of it, runs the
  // timers and sends what is due.
  void Poll(double maxWaitSeconds);
  // Tells every client the server is shutting down and closes the socket.
  void Close();

  bool IsOpen() const { return host != nullptr; }
  std::uint16_t Port() const { return boundPort; }
  // The server clock that every relayed message is stamped with.
  double NowSeconds() const;
  const ServerStats& Stats() const { return stats; }

 private:
  void HandleConnect(ENetPeer* peer, std::uint32_t connectData);
  void HandleDisconnect(ENetPeer* peer);
  void HandleReceive(ClientSession& session, ENetPacket* packet);
  void Handle(ClientSession& session, const net::protocol::op::Hello& m);
  void Handle(ClientSession& session, const net::protocol::op::JoinRandomRoom& m);
  void Handle(ClientSession& session, const net::protocol::op::CreateRoom& m);
  void Handle(ClientSession& session, const net::protocol::op::JoinRoom& m);
  void Handle(ClientSession& session, const net::protocol::op::LeaveRoom& m);
  void Handle(ClientSession& session, const net::protocol::op::Instantiate& m);
  void Handle(ClientSession& session, const net::protocol::op::DestroyView& m);
  void Handle(ClientSession& session, const net::protocol::op::DestroyPlayerViews& m);
  void Handle(ClientSession& session, const net::protocol::op::Rpc& m);
  void Handle(ClientSession& session, const net::protocol::op::State& m);
  void Handle(ClientSession& session, const net::protocol::op::SetMasterClient& m);
  void Handle(ClientSession& session, const net::protocol::op::Ping& m);

  bool RefuseJoinWhileInRoom(ClientSession& session, net::protocol::JoinOperation operation);
  void SendJoinFailed(ClientSession& session, net::protocol::JoinOperation operation,
                      net::protocol::JoinFailCause cause);
  void EnterRoom(ClientSession& session, Room& room);
  void LeaveRoom(ClientSession& session, bool becomeInactive);
  std::string NewRoomName();

  void Drop(ClientSession& session, DropReason reason);
  void LogDrops(ClientSession& session, double nowSeconds);
  void CloseSession(ClientSession& session, net::protocol::DisconnectCause cause);
  void CheckTimeouts(double nowSeconds);
  void LogStatistics();
  void UpdateGauges();

  // Sends the writer's packet to one client, or the same packet to many.
  void SendTo(ClientSession& session, std::uint8_t channel, bool reliable);
  void SendToMany(std::span<ClientSession* const> recipients, std::uint8_t channel, bool reliable,
                  std::span<const std::uint8_t> bytes);
  // Everyone in the room but the given actor (kNoActor: everyone).
  void CollectMembers(const Room& room, net::protocol::ActorNumber except);
  void Log(LogLevel level, const std::string& line) const { logger.Write(level, line); }
  std::uint32_t NowMs() const;

  ServerSettings settings;
  Logger logger;
  ServerStats stats;
  std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();

  ENetHost* host = nullptr;  // owned; destroyed in Close
  std::uint16_t boundPort = 0;

  std::unordered_map<ENetPeer*, std::unique_ptr<ClientSession>> sessions;
  std::uint64_t nextSessionId = 1;

  std::unordered_map<std::string, std::unique_ptr<Room>> rooms;
  // Rooms by age, oldest first: join-random fills the oldest open room.
  std::map<std::uint64_t, Room*> roomsByAge;
  std::uint64_t nextRoomOrder = 0;
  std::size_t playerCount = 0;
  std::mt19937_64 random{std::random_device{}()};

  // Reused for every packet so that the hot path does not allocate.
  msgpack::zone decodeZone;
  net::protocol::MessageWriter writer;
  std::vector<ClientSession*> recipients;

  double nextTimeoutCheckSeconds = 0.0;
  double nextStatsSeconds = 0.0;
  StatsSnapshot lastStats;
};

}  // namespace server
