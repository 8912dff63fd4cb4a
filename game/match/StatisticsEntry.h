#pragma once

namespace game {

// One catch of a match: who caught whom, by player id.
struct StatisticsEntry {
  int killerID = 0;
  int victimID = 0;

  StatisticsEntry() = default;
  StatisticsEntry(int killer, int victim) : killerID(killer), victimID(victim) {}

  bool operator==(const StatisticsEntry&) const = default;
};

}  // namespace game
