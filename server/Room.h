#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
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
  ClientSession* session = nullptr;  // not owned; the service removes the member before the session goes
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
       std::uint64_t roomCreationOrder);

  const std::string& Name() const { return name; }
  const std::string& AppVersion() const { return appVersion; }
  std::uint32_t Capacity() const { return capacity; }
  std::uint64_t CreationOrder() const { return creationOrder; }

  // Players, ascending by actor number (join order).
  bool IsFull() const { return members.size() >= capacity; }
  bool IsEmpty() const { return members.empty(); }
  const std::vector<RoomMember>& Members() const { return members; }
  std::vector<ActorNumber> Actors() const;
  bool HasMember(ActorNumber actor) const;
  ClientSession* Member(ActorNumber actor) const;  // null when not in the room
  // Gives the next actor number; the first player becomes master client.
  ActorNumber AddMember(ClientSession* session);
  // Removes the player and the views it owns (room objects stay). When it was
  // the master client, the remaining player with the lowest number takes over;
  // returns the new master in that case.
  std::optional<ActorNumber> RemoveMember(ActorNumber actor);

  ActorNumber MasterClient() const { return masterClient; }
  // False when the actor is not in the room.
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

  std::string name;
  std::string appVersion;
  std::uint32_t capacity = 0;
  std::uint64_t creationOrder = 0;

  std::vector<RoomMember> members;
  ActorNumber nextActor = 1;
  ActorNumber masterClient = net::protocol::kNoActor;

  std::unordered_map<ViewId, ViewRecord> views;
  std::uint64_t nextViewOrder = 0;

  std::vector<std::string> procedureNames;
  std::unordered_map<std::string, std::uint32_t> procedureIndexByName;

  std::list<BufferedMessage> buffered;
  std::size_t bufferedBytes = 0;
};

}  // namespace server
