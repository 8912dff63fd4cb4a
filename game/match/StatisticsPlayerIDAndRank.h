#pragma once

#include <span>

namespace game {

// One row of a ranking: a seat and its place, 1 being the best.
struct StatisticsPlayerIDAndRank {
  int playerID = 0;
  int playerRank = 0;

  StatisticsPlayerIDAndRank() = default;
  StatisticsPlayerIDAndRank(int pID, int rank) : playerID(pID), playerRank(rank) {}

  bool operator==(const StatisticsPlayerIDAndRank&) const = default;

  // The rank of the first row for the seat, or 0 when the list has none.
  static int GetRankOfPlayerID(std::span<const StatisticsPlayerIDAndRank> pList, int searchedPlayerID);
};

}  // namespace game
