#pragma once

#include <span>
#include <vector>

#include "engine/Ref.h"

namespace engine {
class Entity;
class Runtime;
}  // namespace engine

namespace game {

// Spawn points at least minDistanceFromPlayers (3-D distance) from every
// entity tagged "Player", in the order given; when none is, the limit drops
// by 2 units per try up to the seventh try, then only the first spawn point
// is left. Empty only when there are no spawn points. Called with (1, 15)
// the limits tried are 15, 13, 11, 9, 7, 5 and 3 units.
std::vector<engine::Entity*> FurthestSpawnPoints(const engine::Runtime& runtime,
                                                 std::span<const engine::Ref<engine::Entity>> spawnPositions,
                                                 int tryCount, float minDistanceFromPlayers);

}  // namespace game
