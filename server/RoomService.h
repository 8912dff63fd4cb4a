#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <msgpack.hpp>

#include "server/ClientSession.h"
#include "server/Directory.h"
#include "server/Logger.h"
#include "server/Room.h"
#include "server/ServerSettings.h"
#include "server/ServerStats.h"
#include "server/WakeSignal.h"
#include "server/protocol/MessageWriter.h"
#include "server/protocol/Messages.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPacket ENetPacket;

namespace server {

// The room service on one ENet host: handshake, rooms, relay and limits; in
// cluster mode also one node of many, through the room directory.
// Everything but Stats() and NowSeconds() must be called from one thread.
class RoomService {
 public:
  explicit RoomService(ServerSettings serviceSettings);
  ~RoomService();
  RoomService(const RoomService&) = delete;
  RoomService& operator=(const RoomService&) = delete;

  // Binds the socket (and, in cluster mode, starts the directory). On
  // failure returns false and says why in error.
  bool Open(std::string& error);
  // Waits up to maxWaitSeconds for traffic or a directory answer, handles
  // all of it, runs the timers and sends what is due.
  void Poll(double maxWaitSeconds);
  // Tells every client the server is shutting down, leaves the directory and
  // closes the socket.
  void Close();

  bool IsOpen() const { return host != nullptr; }
  std::uint16_t Port() const { return boundPort; }
  // The server clock that every relayed message is stamped with.
  double NowSeconds() const;
  const ServerStats& Stats() const { return stats; }
  // Empty outside cluster mode.
  std::string NodeId() const { return directory ? directory->NodeId() : std::string(); }

 private:
  // How a player goes from its room.
  enum class Departure {
    Leave,           // for good
    LeaveInactive,   // asked to keep its place
    ConnectionLost,  // keeps its place too, when the room has a time-to-live
  };

  void HandleConnect(ENetPeer* peer, std::uint32_t connectData);
  void HandleDisconnect(ENetPeer* peer);
  void HandleReceive(ClientSession& session, ENetPacket* packet);
  void Handle(ClientSession& session, const net::protocol::op::Hello& m);
  void Handle(ClientSession& session, const net::protocol::op::JoinRandomRoom& m);
  void Handle(ClientSession& session, const net::protocol::op::CreateRoom& m);
  void Handle(ClientSession& session, const net::protocol::op::JoinRoom& m);
  void Handle(ClientSession& session, const net::protocol::op::JoinWithTicket& m);
  void Handle(ClientSession& session, const net::protocol::op::RejoinRoom& m);
  void Handle(ClientSession& session, const net::protocol::op::LeaveRoom& m);
  void Handle(ClientSession& session, const net::protocol::op::Instantiate& m);
  void Handle(ClientSession& session, const net::protocol::op::DestroyView& m);
  void Handle(ClientSession& session, const net::protocol::op::DestroyPlayerViews& m);
  void Handle(ClientSession& session, const net::protocol::op::Rpc& m);
  void Handle(ClientSession& session, const net::protocol::op::State& m);
  void Handle(ClientSession& session, const net::protocol::op::SetMasterClient& m);
  void Handle(ClientSession& session, const net::protocol::op::Ping& m);

  // A join while in a room or while another is being answered.
  bool RefuseJoin(ClientSession& session, net::protocol::JoinOperation operation);
  void SendJoinFailed(ClientSession& session, net::protocol::JoinOperation operation,
                      net::protocol::JoinFailCause cause);
  bool DirectoryReady() const { return directory != nullptr && directory->Reachable(); }
  void AskDirectory(ClientSession& session, net::protocol::JoinOperation operation, PlaceRequest request);
  void HandleDirectoryAnswers();
  void HandleAnswer(const PlaceAnswer& answer);
  void SendRedirect(ClientSession& session, net::protocol::JoinOperation operation, const PlaceAnswer& answer);

  // The joins as a server on its own serves them.
  void JoinRandomHere(ClientSession& session);
  void JoinByNameHere(ClientSession& session, const std::string& roomName);
  void CreateHere(ClientSession& session, std::uint32_t capacity, std::uint32_t playerTtlMs);
  Room* FindRoom(const std::string& name);
  // The caller has checked the name is free and the room limit.
  Room& MakeRoom(const std::string& name, const std::string& appVersion, std::uint32_t capacity,
                 std::uint32_t playerTtlMs);
  // directoryCounted: the directory took this place already.
  void EnterRoom(ClientSession& session, Room& room, bool directoryCounted);
  // JoinedRoom, then the room's names, views and buffered calls.
  void SendRoomState(ClientSession& session, Room& room, const net::protocol::Token& rejoinToken);
  void DetachFromRoom(ClientSession& session, Departure departure);
  void RemovePlayer(Room& room, net::protocol::ActorNumber actor, bool inactiveFlag);
  void ExpireInactivePlayers(double nowSeconds);

  // Counts and logs a dropped message and tells the sender in time. A join
  // that is dropped is answered with JoinFailed instead.
  void Drop(ClientSession& session, DropReason reason);
  void CountDrop(ClientSession& session, DropReason reason);
  void FlushRefusals(ClientSession& session, double nowSeconds);
  void LogDrops(ClientSession& session, double nowSeconds);
  void CloseSession(ClientSession& session, net::protocol::DisconnectCause cause);
  void CloseTooLargeSenders();
  void CheckTimeouts(double nowSeconds);
  void WaitForTraffic(std::uint32_t waitMs);
  void SleepUnlessAnswered(double seconds);
  void LogStatistics();
  void UpdateGauges();

  // Sends the writer's packet to one client, or the same packet to many.
  void SendTo(ClientSession& session, std::uint8_t channel, bool reliable);
  void SendToMany(std::span<ClientSession* const> recipients, std::uint8_t channel, bool reliable,
                  std::span<const std::uint8_t> bytes);
  // Every active player in the room but the given actor (kNoActor: everyone).
  void CollectMembers(const Room& room, net::protocol::ActorNumber except);
  void Log(LogLevel level, const std::string& line) const { logger.Write(level, line); }
  std::uint32_t NowMs() const;

  ServerSettings settings;
  Logger logger;
  ServerStats stats;
  std::chrono::steady_clock::time_point epoch = std::chrono::steady_clock::now();

  ENetHost* host = nullptr;  // owned; destroyed in Close
  std::uint16_t boundPort = 0;
  WakeSignal wakeSignal;
  std::unique_ptr<Directory> directory;  // cluster mode only; stopped in Close

  std::unordered_map<ENetPeer*, std::unique_ptr<ClientSession>> sessions;
  std::unordered_map<std::uint64_t, ClientSession*> sessionsById;  // for the directory's answers
  std::uint64_t nextSessionId = 1;

  std::unordered_map<std::string, std::unique_ptr<Room>> rooms;
  // Rooms by age, oldest first: join-random fills the oldest open room.
  std::map<std::uint64_t, Room*> roomsByAge;
  std::uint64_t nextRoomOrder = 0;
  std::size_t playerCount = 0;          // clients in a room
  std::size_t inactivePlayerCount = 0;  // places kept for dropped players
  std::mt19937_64 random{std::random_device{}()};

  // Reused for every packet so that the hot path does not allocate.
  msgpack::zone decodeZone;
  net::protocol::MessageWriter writer;
  net::protocol::MessageWriter noticeWriter;  // Refused events, which may interrupt a relay
  std::vector<ClientSession*> recipients;
  std::uint8_t currentOpcode = 0;  // of the packet being handled

  double nextTimeoutCheckSeconds = 0.0;
  double nextStatsSeconds = 0.0;
  StatsSnapshot lastStats;
};

}  // namespace server
