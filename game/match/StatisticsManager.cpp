/*
 * Holds the match's catch list, team scores and player scores, and builds rankings from the scores
 * or from the match controller's death list. Awake keeps the first instance across scene loads and
 * destroys later ones. The subscription made in OnEnable resets the tables on each scene load.
 * IncreasePlayerScore notifies listeners of a change, and CreatePlayerRankList chooses the ranking
 * that fits the play mode.
 */
#include "game/match/StatisticsManager.h"

#include "engine/Runtime.h"
#include "game/match/DeathManager.h"

namespace game {

namespace {

bool IsIndexOf(const std::vector<int>& table, int index) {
  return index >= 0 && index < static_cast<int>(table.size());
}

}  // namespace

void StatisticsManager::Awake() {
  // A duplicate leaves before it touches Instance, so the first registry and its scores stay in
  // place.
  if (Instance && Instance.get() != this) {
    runtime().Destroy(entity());
    return;
  }
  Instance = this;
  runtime().MarkDontDestroyOnLoad(entity());
  ResetTables();
}

void StatisticsManager::OnEnable() {
  // A second subscription would overwrite the stored handle, and the first could then no longer be
  // removed.
  if (subscribedToSceneLoads_) return;
  engine::Ref<StatisticsManager> self(this);
  sceneLoadedSubscription_ = runtime().sceneLoaded.Subscribe([self](const std::string&) {
    if (self) self->ResetTables();
  });
  subscribedToSceneLoads_ = true;
}

void StatisticsManager::OnDisable() {
  if (!subscribedToSceneLoads_) return;
  runtime().sceneLoaded.Unsubscribe(sceneLoadedSubscription_);
  subscribedToSceneLoads_ = false;
}

void StatisticsManager::ResetTables() {
  // Fresh tables rather than cleared ones: a reader holding a copy keeps the
  // old statistics, and the tables are back at their fixed sizes.
  statisticsList = {};
  teamScores = std::vector<int>(kTeamCount, 0);
  playerScores = std::vector<int>(kMaxSeats, 0);
}

void StatisticsManager::IncreasePlayerScore(int playerID, int value) {
  if (!IsIndexOf(playerScores, playerID)) return;
  // Changed before the event is raised, because listeners such as PlayerScoreText read the new
  // value from this table inside their handler.
  playerScores[static_cast<size_t>(playerID)] += value;
  if (onPlayerScoreChanged.HasListeners()) onPlayerScoreChanged.Raise();
}

void StatisticsManager::AddListItem(int killerID, int victimID) { statisticsList.emplace_back(killerID, victimID); }

void StatisticsManager::AddTeamScore(int teamID, int value) {
  if (!IsIndexOf(teamScores, teamID)) return;
  teamScores[static_cast<size_t>(teamID)] += value;
}

// Player scores are left as they are, and no score change is announced.
void StatisticsManager::ClearList() {
  statisticsList = {};
  teamScores = std::vector<int>(kTeamCount, 0);
}

// The rank is 1 plus the number of seats ahead, and a tie goes to the lower id, so no two seats
// share a rank. If ids 0, 1 and 2 lead with scores 3, 5 and 3, they rank 2, 1 and 3. An id outside
// the table gets 0.
int StatisticsManager::GetPlayerRankByScore(int playerID) const {
  if (!IsIndexOf(playerScores, playerID)) return 0;
  const int score = playerScores[static_cast<size_t>(playerID)];
  int rank = 1;
  for (int other = 0; other < static_cast<int>(playerScores.size()); ++other) {
    const int otherScore = playerScores[static_cast<size_t>(other)];
    if (otherScore > score || (otherScore == score && other < playerID)) ++rank;
  }
  return rank;
}

std::vector<StatisticsPlayerIDAndRank> StatisticsManager::GetPlayerRankListByScore() {
  std::vector<StatisticsPlayerIDAndRank> ranking;
  for (int playerID = 0; playerID < static_cast<int>(playerScores.size()); ++playerID) {
    const StatisticsPlayerIDAndRank row(playerID, GetPlayerRankByScore(playerID));
    // Inserts each row before the first larger rank, which keeps the list sorted: ranks 2, 1, 3
    // for ids 0, 1, 2 come out as ids 1, 0, 2.
    auto at = ranking.begin();
    while (at != ranking.end() && at->playerRank <= row.playerRank) ++at;
    ranking.insert(at, row);
  }
  rankList = ranking;
  return ranking;
}

// The rank is the place in the death list counted from 1, so the id at index 2 has rank 3. The
// result is 0 without a match controller or while the id is not in the list.
int StatisticsManager::GetPlayerRankByLifeTime(int playerID) const {
  const DeathManager* match = DeathManager::instance.get();
  if (!match) return 0;
  const std::vector<int>& dead = match->deadPlayerIDList;
  for (size_t i = 0; i < dead.size(); ++i) {
    if (dead[i] == playerID) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::vector<StatisticsPlayerIDAndRank> StatisticsManager::GetPlayerRankListByLifeTime() {
  std::vector<StatisticsPlayerIDAndRank> ranking;
  if (DeathManager* match = DeathManager::instance.get()) {
    // Has to run before the list is read, or seats still alive would be missing from the ranking.
    // It works on the match controller's own list, not on a copy.
    match->AddLivingPlayersToDeathList();
    const std::vector<int>& order = match->deadPlayerIDList;
    for (size_t i = 0; i < order.size(); ++i) ranking.emplace_back(order[i], static_cast<int>(i) + 1);
  } else {
    // Outside a level nobody dropped out: every seat in id order, as the
    // match controller would list seats nobody played.
    for (int playerID = 0; playerID < kMaxSeats; ++playerID) ranking.emplace_back(playerID, playerID + 1);
  }
  rankList = ranking;
  return ranking;
}

std::vector<StatisticsPlayerIDAndRank> StatisticsManager::CreatePlayerRankList() {
  const PlayerCountManager* settings = PlayerCountManager::instance.get();
  // Without the settings registry the ranking goes by score.
  if (settings && settings->selectedPlayMode == PlayModeSelection::Lives) return GetPlayerRankListByLifeTime();
  return GetPlayerRankListByScore();
}

}  // namespace game
