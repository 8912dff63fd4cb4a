/*
 * Finds a seat's rank by scanning from the front, so the rows need no particular order.
 */
#include "game/match/StatisticsPlayerIDAndRank.h"

namespace game {

int StatisticsPlayerIDAndRank::GetRankOfPlayerID(std::span<const StatisticsPlayerIDAndRank> pList,
                                                 int searchedPlayerID) {
  for (const StatisticsPlayerIDAndRank& row : pList) {
    if (row.playerID == searchedPlayerID) return row.playerRank;
  }
  return 0;
}

}  // namespace game
