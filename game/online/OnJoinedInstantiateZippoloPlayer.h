#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/RuntimeInstance.h"
#include "services/net/NetworkBehaviour.h"

namespace engine {
class Entity;
}

namespace game {

// Creates this device's own character a second after it joins a room, as a
// networked entity at a far spawn point, on the lowest seat it sees free.
class OnJoinedInstantiateZippoloPlayer : public net::NetworkBehaviour {
 public:
  static inline engine::RuntimeInstance<OnJoinedInstantiateZippoloPlayer> instance;
  static constexpr int kNoFreeSeat = -1;

  std::vector<engine::Ref<engine::Entity>> spawnPositions;  // refreshed before each use
  std::vector<std::string> templatesToInstantiate;         // set in the scene
  std::array<bool, 10> availablePlayerIDs{};               // built on start

  // The lowest seat free on this device, now taken; kNoFreeSeat when all
  // ten are taken.
  int GetAvailableID();
  std::vector<engine::Entity*> GetFurthestSpawnpoints(int tryCount, float minDistanceFromPlayers);
  engine::Routine WaitAndInstantiateFirstPlayer();

  void Start() override;
  void OnJoinedRoom() override;

 private:
  void MarkTakenSeats();
};

}  // namespace game
