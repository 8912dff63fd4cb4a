#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/RuntimeInstance.h"
#include "engine/Event.h"
#include "engine/Ref.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/StatisticsEntry.h"
#include "game/match/StatisticsPlayerIDAndRank.h"

namespace game {

// The statistics of the match in progress: every catch in the order it
// happened, a score per seat and per team, and the rankings the results panel
// shows. One registry lives for the whole run; a later copy removes itself on
// creation. Every scene load starts the tables from zero, so a restarted level
// and a return to the menu both begin with clean statistics.
class StatisticsManager : public engine::Component {
 public:
  static constexpr int kTeamCount = 2;

  // The live registry; empty before the first one is created.
  static inline engine::RuntimeInstance<StatisticsManager> Instance;

  std::vector<StatisticsEntry> statisticsList;
  // Always kTeamCount entries, indexed by team id.
  std::vector<int> teamScores = std::vector<int>(kTeamCount, 0);
  // Always kMaxSeats entries, indexed by player id, whether the seat plays or not.
  std::vector<int> playerScores = std::vector<int>(kMaxSeats, 0);
  // The ranking built last; rebuilt only on request, a scene load keeps it.
  std::vector<StatisticsPlayerIDAndRank> rankList;
  // Raised synchronously after every change of a player score, so every
  // label shows the new score before the catch goes on.
  engine::Event<> onPlayerScoreChanged;

  // Ids outside the tables are ignored: nothing changes and nothing is raised.
  void IncreasePlayerScore(int playerID, int value);
  void AddListItem(int killerID, int victimID);
  void AddTeamScore(int teamID, int value);
  // Empties the catch list and the team scores; the player scores stay.
  void ClearList();

  // 1 + seats with a higher score + seats with a lower id and the same
  // score, so ties go to the lower id and the ten ranks are 1 to 10.
  // 0 for an id outside the table.
  int GetPlayerRankByScore(int playerID) const;
  // The 1-based place in the match controller's elimination list (last
  // eliminated first), or 0 when the seat is not in it.
  int GetPlayerRankByLifeTime(int playerID) const;
  // Ten rows in rank order; also kept in rankList.
  std::vector<StatisticsPlayerIDAndRank> GetPlayerRankListByScore();
  // Survivors, then the eliminated from last to first, then the empty seats;
  // also kept in rankList.
  std::vector<StatisticsPlayerIDAndRank> GetPlayerRankListByLifeTime();
  // The lifetime ranking in lives mode, the score ranking otherwise.
  std::vector<StatisticsPlayerIDAndRank> CreatePlayerRankList();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void ResetTables();

  engine::Event<const std::string&>::Subscription sceneLoadedSubscription_ = 0;
  bool subscribedToSceneLoads_ = false;
};

}  // namespace game
