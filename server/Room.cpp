#include "server/Room.h"

#include <algorithm>

namespace server {

Room::Room(std::string roomName, std::string roomAppVersion, std::uint32_t roomCapacity,
           std::uint64_t roomCreationOrder)
    : name(std::move(roomName)),
      appVersion(std::move(roomAppVersion)),
      capacity(roomCapacity),
      creationOrder(roomCreationOrder) {}

std::vector<ActorNumber> Room::Actors() const {
  std::vector<ActorNumber> actors;
  actors.reserve(members.size());
  for (const RoomMember& member : members) actors.push_back(member.actor);
  return actors;
}

bool Room::HasMember(ActorNumber actor) const {
  return std::any_of(members.begin(), members.end(),
                     [actor](const RoomMember& m) { return m.actor == actor; });
}

ClientSession* Room::Member(ActorNumber actor) const {
  for (const RoomMember& member : members) {
    if (member.actor == actor) return member.session;
  }
  return nullptr;
}

ActorNumber Room::AddMember(ClientSession* session) {
  const ActorNumber actor = nextActor++;
  members.push_back({actor, session});
  if (masterClient == net::protocol::kNoActor) masterClient = actor;
  return actor;
}

std::optional<ActorNumber> Room::RemoveMember(ActorNumber actor) {
  const auto it = std::find_if(members.begin(), members.end(),
                               [actor](const RoomMember& m) { return m.actor == actor; });
  if (it == members.end()) return std::nullopt;
  members.erase(it);
  RemoveViewsOf(actor);
  if (masterClient != actor) return std::nullopt;
  // Members stay sorted by actor number, so the first is the lowest.
  masterClient = members.empty() ? net::protocol::kNoActor : members.front().actor;
  if (members.empty()) return std::nullopt;
  return masterClient;
}

bool Room::SetMasterClient(ActorNumber actor) {
  if (!HasMember(actor)) return false;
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
  if (views.erase(viewId) == 0) return;
  for (auto it = buffered.begin(); it != buffered.end();) {
    const auto next = std::next(it);
    if (it->viewId == viewId) Unbuffer(it);
    it = next;
  }
}

std::size_t Room::RemoveViewsOf(ActorNumber owner) {
  std::vector<ViewId> owned;
  for (const auto& [id, view] : views) {
    if (!view.IsRoomObject() && view.owner == owner) owned.push_back(id);
  }
  for (const ViewId id : owned) RemoveView(id);
  return owned.size();
}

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

std::uint32_t Room::AddProcedure(std::string_view procedureName) {
  const auto index = static_cast<std::uint32_t>(procedureNames.size());
  procedureNames.emplace_back(procedureName);
  procedureIndexByName.emplace(procedureNames.back(), index);
  return index;
}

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
  buffered.push_back({viewId, procedureIndex, {packet.begin(), packet.end()}});
  bufferedBytes += packet.size();
  return true;
}

void Room::Unbuffer(std::list<BufferedMessage>::iterator it) {
  bufferedBytes -= it->packet.size();
  buffered.erase(it);
}

}  // namespace server
