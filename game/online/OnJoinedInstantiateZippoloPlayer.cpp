/*
 * Gives the local player a character after joining a room. OnJoinedRoom starts a routine that
 * waits, then for each template picks a spawn point, claims a seat, creates the entity and
 * announces its seat and lives. The seat flags are filled in Start and brought up to date from the
 * characters in the scene before a seat is claimed.
 */
#include "game/online/OnJoinedInstantiateZippoloPlayer.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "game/match/SpawnPoints.h"
#include "game/online/DeathManagerOnline.h"
#include "game/online/NetworkLeaveRoom.h"
#include "game/online/PlayerMovementOnline.h"
#include "services/net/RoomSession.h"

namespace game {

namespace {
constexpr float kFirstPlayerDelaySeconds = 1.0f;
constexpr float kSpawnClearanceUnits = 15.0f;
}  // namespace

void OnJoinedInstantiateZippoloPlayer::Start() {
  // A second copy removes its own entity and leaves the registered instance in place.
  if (instance && instance.get() != this) {
    runtime().Destroy(entity());
    return;
  }
  instance = this;
  availablePlayerIDs.fill(true);
  MarkTakenSeats();
}

void OnJoinedInstantiateZippoloPlayer::MarkTakenSeats() {
  for (const PlayerMovementOnline* character : runtime().FindAll<PlayerMovementOnline>()) {
    const int seat = character->playerID;
    // Ids outside the array, such as the negative ones of bots, hold no seat. Flags are only
    // cleared here, never set back to free.
    if (seat >= 0 && seat < static_cast<int>(availablePlayerIDs.size())) availablePlayerIDs[static_cast<size_t>(seat)] = false;
  }
}

int OnJoinedInstantiateZippoloPlayer::GetAvailableID() {
  // Characters may have appeared since Start, so the scene is read again. With seats 0 and 2 in
  // use the result is 1, which is marked at once so that a second template gets another seat.
  MarkTakenSeats();
  for (size_t seat = 0; seat < availablePlayerIDs.size(); ++seat) {
    if (!availablePlayerIDs[seat]) continue;
    availablePlayerIDs[seat] = false;
    return static_cast<int>(seat);
  }
  return kNoFreeSeat;
}

std::vector<engine::Entity*> OnJoinedInstantiateZippoloPlayer::GetFurthestSpawnpoints(int tryCount,
                                                                                     float minDistanceFromPlayers) {
  return FurthestSpawnPoints(runtime(), spawnPositions, tryCount, minDistanceFromPlayers);
}

void OnJoinedInstantiateZippoloPlayer::OnJoinedRoom() { StartRoutine(WaitAndInstantiateFirstPlayer()); }

engine::Routine OnJoinedInstantiateZippoloPlayer::WaitAndInstantiateFirstPlayer() {
  // Seats are read only after this wait, so characters that arrive during it are counted.
  co_await engine::WaitSeconds(kFirstPlayerDelaySeconds);
  engine::Runtime& rt = runtime();
  for (const std::string& templateName : templatesToInstantiate) {
    // Fetched anew for each template, since the session or the room can be gone after the wait.
    net::RoomSession* session = net::RoomSession::instance.get();
    if (!session || !session->InRoom()) co_return;  // the room was lost meanwhile
    rt.log().Info("Instantiating: " + templateName);
    spawnPositions.clear();
    for (engine::Entity* point : rt.FindWithTag("SpawnPosition")) spawnPositions.emplace_back(point);
    const std::vector<engine::Entity*> candidates = GetFurthestSpawnpoints(1, kSpawnClearanceUnits);
    engine::Vec3 position;
    if (!candidates.empty()) {
      // The upper bound of Range is exclusive, so the index stays inside the list; the test above
      // keeps an empty list out, and position then keeps its default.
      position = candidates[static_cast<size_t>(rt.random().Range(0, static_cast<int>(candidates.size())))]
                     ->transform()
                     .Position();
    }
    const int id = GetAvailableID();
    if (id == kNoFreeSeat) {
      // Every seat is taken here: a character would carry no seat the
      // tables know. The player gets the way back instead.
      rt.log().Error("no free seat in this room; no character is created");
      if (NetworkLeaveRoom* leave = rt.FindFirst<NetworkLeaveRoom>()) leave->ShowMessage("This room has no free seat.");
      co_return;
    }
    engine::Entity* character = session->Instantiate(templateName, position, 0.0f);
    PlayerMovementOnline* movement = character ? character->GetComponent<PlayerMovementOnline>() : nullptr;
    // Covers both a failed creation and a template without the movement component; the remaining
    // templates are still tried.
    if (movement == nullptr) {
      rt.log().Error("could not create the character \"" + templateName + "\"");
      continue;
    }
    // The seat goes first: receivers take the lives message only from the device that created the
    // seat's character, so they need to know whose seat it is.
    movement->SetPlayerID(id);
    if (DeathManagerOnline* match = DeathManagerOnline::instance.get()) match->RefreshPlayerLives(id);
  }
}

}  // namespace game
