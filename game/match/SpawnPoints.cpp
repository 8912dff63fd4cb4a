/*
 * Looks for spawn points clear of players, relaxing the required distance after each pass that
 * finds none, and falls back to the first point.
 */
#include "game/match/SpawnPoints.h"

#include "engine/Runtime.h"

namespace game {

namespace {
constexpr int kSpawnSearchTries = 7;
constexpr float kSpawnSearchStepUnits = 2.0f;
}  // namespace

std::vector<engine::Entity*> FurthestSpawnPoints(const engine::Runtime& runtime,
                                                 std::span<const engine::Ref<engine::Entity>> spawnPositions,
                                                 int tryCount, float minDistanceFromPlayers) {
  const std::vector<engine::Entity*> players = runtime.FindWithTag("Player");
  while (true) {
    std::vector<engine::Entity*> result;
    for (const engine::Ref<engine::Entity>& ref : spawnPositions) {
      engine::Entity* point = ref.get();
      if (!point) continue;
      const engine::Vec3 at = point->transform().Position();
      bool clear = true;
      for (const engine::Entity* player : players) {
        // The comparison is strict: a player exactly at the limit leaves the point clear.
        if (engine::Distance(at, player->transform().Position()) < minDistanceFromPlayers) {
          clear = false;
          break;
        }
      }
      if (clear) result.push_back(point);
    }
    if (!result.empty()) return result;
    // tryCount numbers the current pass, so starting at 1 allows seven passes and starting at 7
    // allows one.
    if (tryCount >= kSpawnSearchTries) break;
    ++tryCount;
    // The limit may fall below zero: from 5 it goes 3, 1, -1, and at -1 every live point passes.
    minDistanceFromPlayers -= kSpawnSearchStepUnits;
  }
  if (spawnPositions.empty() || !spawnPositions.front()) return {};
  return {spawnPositions.front().get()};
}

}  // namespace game
