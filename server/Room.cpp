/*
 * Keeps the state of one room: its members, their views, the numbered procedure names and the
 * buffered messages. A member either leaves for good through RemoveMember, which takes their views
 * and those views' messages along, or goes inactive through Deactivate and may return through
 * Reactivate. The inactive count, the master client and the buffered byte total are kept in step
 * by hand, so changes have to go through these methods. Nothing here locks or reads a clock;
 * callers pass the time in.
 */
#include "server/Room.h"

#include <algorithm>
#include <utility>

namespace server {

Room::Room(std::string roomName, std::string roomAppVersion, std::uint32_t roomCapacity,
           std::uint64_t roomCreationOrder, double roomPlayerTtlSeconds)
    : name(std::move(roomName)),
      appVersion(std::move(roomAppVersion)),
      capacity(roomCapacity),
      creationOrder(roomCreationOrder),
      playerTtlSeconds(roomPlayerTtlSeconds) {}

std::vector<ActorNumber> Room::ActiveActors() const {
  std::vector<ActorNumber> actors;
  actors.reserve(members.size());
  for (const RoomMember& member : members) {
    if (member.IsActive()) actors.push_back(member.actor);
  }
  return actors;
}

std::vector<ActorNumber> Room::InactiveActors() const {
  std::vector<ActorNumber> actors;
  for (const RoomMember& member : members) {
    if (!member.IsActive()) actors.push_back(member.actor);
  }
  return actors;
}

const RoomMember* Room::FindMember(ActorNumber actor) const {
  for (const RoomMember& member : members) {
    if (member.actor == actor) return &member;
  }
  return nullptr;
}

// Casting const away is sound because this overload runs on a non-const room.
RoomMember* Room::MemberRecord(ActorNumber actor) {
  return const_cast<RoomMember*>(std::as_const(*this).FindMember(actor));
}

bool Room::HasActiveMember(ActorNumber actor) const {
  const RoomMember* member = FindMember(actor);
  return member != nullptr && member->IsActive();
}

// Null for an unknown actor and also for an inactive one, whose session Deactivate has cleared.
ClientSession* Room::Member(ActorNumber actor) const {
  const RoomMember* member = FindMember(actor);
  return member == nullptr ? nullptr : member->session;
}

ActorNumber Room::LowestActive() const {
  // Members stay sorted by actor number.
  for (const RoomMember& member : members) {
    if (member.IsActive()) return member.actor;
  }
  return net::protocol::kNoActor;
}

ActorNumber Room::AddMember(ClientSession* session, const net::protocol::Token& rejoinToken) {
  // Numbers count up and are not given back on removal, so appending keeps members sorted.
  const ActorNumber actor = nextActor++;
  members.push_back({actor, session, rejoinToken, 0.0});
  // Applies to the first member, and also to a newcomer who finds only inactive members.
  if (masterClient == net::protocol::kNoActor) masterClient = actor;
  return actor;
}

// Returns the new master only when the removal changed it to another active member. With members
// 1, 2 (inactive) and 3 and master 1, removing 1 returns 3; removing 3 instead returns nullopt.
std::optional<ActorNumber> Room::RemoveMember(ActorNumber actor) {
  const auto it = std::find_if(members.begin(), members.end(),
                               [actor](const RoomMember& m) { return m.actor == actor; });
  if (it == members.end()) return std::nullopt;
  if (!it->IsActive()) --inactiveCount;
  members.erase(it);
  RemoveViewsOf(actor);
  if (masterClient != actor) return std::nullopt;
  masterClient = LowestActive();
  if (masterClient == net::protocol::kNoActor) return std::nullopt;
  return masterClient;
}

// Keeps the member's record, actor number and views for a return. When the master was the last
// active member, the result is kNoActor rather than nullopt, unlike in RemoveMember.
std::optional<ActorNumber> Room::Deactivate(ActorNumber actor, double untilSeconds) {
  RoomMember* member = MemberRecord(actor);
  if (member == nullptr || !member->IsActive()) return std::nullopt;
  member->session = nullptr;
  member->inactiveUntilSeconds = untilSeconds;
  ++inactiveCount;
  if (masterClient != actor) return std::nullopt;
  masterClient = LowestActive();
  return masterClient;
}

// True means that the returning actor became master because nobody was; false covers both a plain
// return and a call that changed nothing.
bool Room::Reactivate(ActorNumber actor, ClientSession* session, const net::protocol::Token& rejoinToken) {
  RoomMember* member = MemberRecord(actor);
  if (member == nullptr || member->IsActive()) return false;
  member->session = session;
  member->rejoinToken = rejoinToken;
  --inactiveCount;
  if (masterClient != net::protocol::kNoActor) return false;
  masterClient = actor;
  return true;
}

std::vector<ActorNumber> Room::ExpiredInactive(double nowSeconds) const {
  std::vector<ActorNumber> expired;
  if (inactiveCount == 0) return expired;
  for (const RoomMember& member : members) {
    // The deadline itself counts as expired: a member held until 12.0 is listed at 12.0. The
    // members are only listed, so the caller does the removing.
    if (!member.IsActive() && member.inactiveUntilSeconds <= nowSeconds) expired.push_back(member.actor);
  }
  return expired;
}

bool Room::SetMasterClient(ActorNumber actor) {
  if (!HasActiveMember(actor)) return false;
  masterClient = actor;
  return true;
}

ViewRecord* Room::FindView(ViewId viewId) {
  const auto it = views.find(viewId);
  return it == views.end() ? nullptr : &it->second;
}

void Room::AddView(ViewId viewId, ActorNumber owner, std::vector<std::uint8_t> instantiatePacket) {
  ViewRecord& view = views[viewId];
  view.id = viewId;
  view.owner = owner;
  view.creationOrder = nextViewOrder++;
  view.instantiatePacket = std::move(instantiatePacket);
}

void Room::RemoveView(ViewId viewId) {
  // An unknown id ends here, without a scan of the buffer.
  if (views.erase(viewId) == 0) return;
  for (auto it = buffered.begin(); it != buffered.end();) {
    // Unbuffer erases the node, which invalidates it, so the successor is fetched first.
    const auto next = std::next(it);
    if (it->viewId == viewId) Unbuffer(it);
    it = next;
  }
}

// Room objects stay even when their owner matches. The ids are collected first because RemoveView
// erases from the map being walked.
std::size_t Room::RemoveViewsOf(ActorNumber owner) {
  std::vector<ViewId> owned;
  for (const auto& [id, view] : views) {
    if (!view.IsRoomObject() && view.owner == owner) owned.push_back(id);
  }
  for (const ViewId id : owned) RemoveView(id);
  return owned.size();
}

// The pointers lead into views and dangle once their view is removed.
std::vector<const ViewRecord*> Room::ViewsInCreationOrder() const {
  std::vector<const ViewRecord*> ordered;
  ordered.reserve(views.size());
  for (const auto& entry : views) ordered.push_back(&entry.second);
  std::sort(ordered.begin(), ordered.end(), [](const ViewRecord* a, const ViewRecord* b) {
    return a->creationOrder < b->creationOrder;
  });
  return ordered;
}

std::optional<std::uint32_t> Room::ProcedureIndex(std::string_view procedureName) const {
  const auto it = procedureIndexByName.find(std::string(procedureName));
  if (it == procedureIndexByName.end()) return std::nullopt;
  return it->second;
}

// The index is the list's size before the append, so the first name gets 0. The name must be new:
// for a known one the list would grow while the map kept the old index.
std::uint32_t Room::AddProcedure(std::string_view procedureName) {
  const auto index = static_cast<std::uint32_t>(procedureNames.size());
  procedureNames.emplace_back(procedureName);
  procedureIndexByName.emplace(procedureNames.back(), index);
  return index;
}

// Checks both limits as if the replaced messages were already gone, and changes nothing when it
// refuses. With maxMessages 100 and 100 buffered, replacing one gives 100 - 1 + 1 = 100 and
// passes, while a plain addition gives 101 and fails.
bool Room::Buffer(ViewId viewId, std::uint32_t procedureIndex, bool replaceCache,
                  std::span<const std::uint8_t> packet, std::size_t maxMessages,
                  std::size_t maxBytes) {
  const auto matches = [&](const BufferedMessage& m) {
    return replaceCache && m.viewId == viewId && m.procedureIndex == procedureIndex;
  };
  std::size_t replacedCount = 0;
  std::size_t replacedBytes = 0;
  if (replaceCache) {
    for (const BufferedMessage& m : buffered) {
      if (matches(m)) {
        ++replacedCount;
        replacedBytes += m.packet.size();
      }
    }
  }
  if (buffered.size() - replacedCount + 1 > maxMessages ||
      bufferedBytes - replacedBytes + packet.size() > maxBytes) {
    return false;
  }
  if (replacedCount > 0) {
    for (auto it = buffered.begin(); it != buffered.end();) {
      const auto next = std::next(it);
      if (matches(*it)) Unbuffer(it);
      it = next;
    }
  }
  // A replacement goes to the end too, and does not inherit the old message's position.
  buffered.push_back({viewId, procedureIndex, {packet.begin(), packet.end()}});
  bufferedBytes += packet.size();
  return true;
}

// The size must be subtracted before the erase destroys the packet.
void Room::Unbuffer(std::list<BufferedMessage>::iterator it) {
  bufferedBytes -= it->packet.size();
  buffered.erase(it);
}

std::string NewRoomName(std::mt19937_64& random) {
  static constexpr char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  // The bounds are inclusive: sizeof counts 32 characters and the null, so 33 - 2 = 31 is the last
  // valid index. Names can repeat, as nothing here checks for one in use.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kAlphabet - 2);
  std::string name(6, 'A');
  for (char& c : name) c = kAlphabet[pick(random)];
  return name;
}

}  // namespace server
