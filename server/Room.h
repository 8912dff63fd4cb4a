#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/protocol/Types.h"

namespace server {

struct ClientSession;

using net::protocol::ActorNumber;
using net::protocol::ViewId;

struct RoomMember {
  ActorNumber actor = net::protocol::kNoActor;
  // Not owned; the service detaches the member before the session goes.
  // Null while the player is inactive.
  ClientSession* session = nullptr;
  // What the player must show to come back; replaced on every (re)join.
  net::protocol::Token rejoinToken{};
  double inactiveUntilSeconds = 0.0;  // on the service's clock, while inactive

  bool IsActive() const { return session != nullptr; }
};

struct ViewRecord {
  ViewId id = 0;
  ActorNumber owner = net::protocol::kNoActor;  // kNoActor for a room object
  std::uint64_t creationOrder = 0;
  // The Instantiated event as sent, replayed to every later joiner.
  std::vector<std::uint8_t> instantiatePacket;

  bool IsRoomObject() const { return owner == net::protocol::kNoActor; }
};

struct BufferedMessage {
  ViewId viewId = 0;
  std::uint32_t procedureIndex = 0;
  // The relayed RpcEvent as sent, sender and server time included.
  std::vector<std::uint8_t> packet;
};

// One room's state and rules, free of any transport so that it can be tested
// alone. The service calls it on its own thread only.
class Room {
 public:
  Room(std::string roomName, std::string roomAppVersion, std::uint32_t roomCapacity,
       std::uint64_t roomCreationOrder, double roomPlayerTtlSeconds = 0.0);

  const std::string& Name() const { return name; }
  const std::string& AppVersion() const { return appVersion; }
  std::uint32_t Capacity() const { return capacity; }
  std::uint64_t CreationOrder() const { return creationOrder; }
  // How long a dropped player keeps its place; 0: it leaves at once.
  double PlayerTtlSeconds() const { return playerTtlSeconds; }

  // Players, ascending by actor number (join order). Inactive players hold
  // their places: they count towards the capacity and keep the room alive.
  bool IsFull() const { return members.size() >= capacity; }
  bool IsEmpty() const { return members.empty(); }
  const std::vector<RoomMember>& Members() const { return members; }
  std::vector<ActorNumber> ActiveActors() const;
  std::vector<ActorNumber> InactiveActors() const;
  bool HasInactive() const { return inactiveCount > 0; }
  // Active players only.
  bool HasActiveMember(ActorNumber actor) const;
  ClientSession* Member(ActorNumber actor) const;  // null when not in the room or inactive
  const RoomMember* FindMember(ActorNumber actor) const;
  // Gives the next actor number; the first active player becomes master client.
  ActorNumber AddMember(ClientSession* session, const net::protocol::Token& rejoinToken);
  // Removes the player and the views it owns (room objects stay). When it was
  // the master client, the remaining active player with the lowest number
  // takes over; returns the new master in that case.
  std::optional<ActorNumber> RemoveMember(ActorNumber actor);
  // The player keeps its number, views and buffered calls until untilSeconds
  // but hears nothing. Returns the new master when it was the master (kNoActor
  // when no active player is left).
  std::optional<ActorNumber> Deactivate(ActorNumber actor, double untilSeconds);
  // An inactive player is back over a new session. True when it became master
  // because nobody active was left.
  bool Reactivate(ActorNumber actor, ClientSession* session, const net::protocol::Token& rejoinToken);
  // Inactive players whose time ran out before nowSeconds.
  std::vector<ActorNumber> ExpiredInactive(double nowSeconds) const;

  ActorNumber MasterClient() const { return masterClient; }
  // False when the actor is not an active player of the room.
  bool SetMasterClient(ActorNumber actor);

  ViewRecord* FindView(ViewId viewId);
  std::size_t ViewCount() const { return views.size(); }
  // Owner of a player's view, the master client for a room object.
  ActorNumber ControllerOf(const ViewRecord& view) const {
    return view.IsRoomObject() ? masterClient : view.owner;
  }
  // The caller has checked that the id is free.
  void AddView(ViewId viewId, ActorNumber owner, std::vector<std::uint8_t> instantiatePacket);
  // Removes the view and every buffered message sent on it.
  void RemoveView(ViewId viewId);
  // Removes the views the player owns; returns how many.
  std::size_t RemoveViewsOf(ActorNumber owner);
  std::vector<const ViewRecord*> ViewsInCreationOrder() const;

  std::optional<std::uint32_t> ProcedureIndex(std::string_view procedureName) const;
  bool HasProcedure(std::uint32_t index) const { return index < procedureNames.size(); }
  std::uint32_t AddProcedure(std::string_view procedureName);
  const std::vector<std::string>& ProcedureNames() const { return procedureNames; }

  // Keeps a relayed message for later joiners, in send order. With
  // replaceCache the earlier messages of the same procedure on the same view
  // are dropped first. False when the store would exceed its caps; then nothing
  // changes.
  bool Buffer(ViewId viewId, std::uint32_t procedureIndex, bool replaceCache,
              std::span<const std::uint8_t> packet, std::size_t maxMessages, std::size_t maxBytes);
  const std::list<BufferedMessage>& Buffered() const { return buffered; }
  std::size_t BufferedBytes() const { return bufferedBytes; }

 private:
  void Unbuffer(std::list<BufferedMessage>::iterator it);

  RoomMember* MemberRecord(ActorNumber actor);
  ActorNumber LowestActive() const;

  std::string name;
  std::string appVersion;
  std::uint32_t capacity = 0;
  std::uint64_t creationOrder = 0;
  double playerTtlSeconds = 0.0;

  std::vector<RoomMember> members;
  std::size_t inactiveCount = 0;
  ActorNumber nextActor = 1;
  ActorNumber masterClient = net::protocol::kNoActor;

  std::unordered_map<ViewId, ViewRecord> views;
  std::uint64_t nextViewOrder = 0;

  std::vector<std::string> procedureNames;
  std::unordered_map<std::string, std::uint32_t> procedureIndexByName;

  std::list<BufferedMessage> buffered;
  std::size_t bufferedBytes = 0;
};

// Six characters of A-Z and 2-9 without 0/O and 1/I, so that a name read
// aloud is typed right.
std::string NewRoomName(std::mt19937_64& random);

}  // namespace server
