#include "game/match/StatisticsPanel.h"

#include <algorithm>
#include <string>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/StatisticsManager.h"
#include "game/match/StatisticsPlayerData_UI.h"
#include "game/menu/TeamColorText.h"

namespace game {

namespace {

constexpr float kBeforeIconsSeconds = 1.5f;  // real time
constexpr float kAllIconsSeconds = 2.0f;     // real time, however many catches

int ScoreOf(const std::vector<int>& playerScores, int playerID) {
  return playerID >= 0 && playerID < static_cast<int>(playerScores.size()) ? playerScores[static_cast<size_t>(playerID)]
                                                                           : 0;
}

void ShowTeamScore(TeamColorText* label, int score) {
  if (!label) return;
  label->SetText(std::to_string(score));
  if (auto* animator = label->entity().GetComponent<engine::Animator>()) animator->SetBool("isOpen", true);
}

}  // namespace

void StatisticsPanel::Start() { Instance = this; }

void StatisticsPanel::FillKilledPlayerPanels() { StartRoutine(FillKilledPlayerPanelsEnumerator()); }

void StatisticsPanel::FillPlacesAndScores(const std::vector<int>& playerScores, bool countdown) {
  const size_t rows = std::min(playerDatas.size(), rankList.size());
  int place = 1;
  for (size_t j = 0; j < rows; ++j) {
    StatisticsPlayerData_UI* row = playerDatas[j].get();
    const int score = ScoreOf(playerScores, rankList[j].playerID);
    if (row) {
      row->SetScore(score);
      row->SetPlaceText(static_cast<int>(j) + 1);
    }
    // Ties share the place of the first row of the tie, as in sports:
    // scores 5, 5, 3 give places 1, 1, 3. Lives mode ranks without ties.
    const bool tie = countdown && j > 0 && score == ScoreOf(playerScores, rankList[j - 1].playerID);
    if (tie) {
      if (row) row->SetPlaceText(place);
    } else {
      place = static_cast<int>(j) + 1;
    }
  }
}

engine::Routine StatisticsPanel::FillKilledPlayerPanelsEnumerator() {
  engine::Runtime& rt = runtime();
  engine::Ref<StatisticsManager> stats = StatisticsManager::Instance.get();
  if (!stats) {
    rt.log().Error("the results panel has no statistics to show");
    co_return;
  }
  const PlayerCountManager* settings = PlayerCountManager::instance.get();
  const bool countdown = !(settings && settings->selectedPlayMode == PlayModeSelection::Lives);
  rankList = stats->CreatePlayerRankList();
  const size_t catchCount = stats->statisticsList.size();

  const int seats = settings ? settings->GetTotalPlayerCount() : kMaxSeats;
  const size_t rows = std::min(playerDatas.size(), rankList.size());
  for (size_t j = 0; j < rows; ++j) {
    StatisticsPlayerData_UI* row = playerDatas[j].get();
    if (!row) continue;
    row->SetMyColor(rankList[j].playerID);
    if (static_cast<int>(j) >= seats) row->HidePlayer();
  }
  FillPlacesAndScores(stats->playerScores, countdown);

  co_await engine::WaitRealtime(kBeforeIconsSeconds);
  // The icons share two seconds. A catch that comes in after the panel
  // counted none (the match has ended, so none is expected) still appears,
  // two seconds apart rather than never.
  const float iconSeconds = kAllIconsSeconds / static_cast<float>(std::max<size_t>(catchCount, 1));
  // The list is read afresh after every wait: a late catch is still placed.
  for (size_t i = 0; stats && i < stats->statisticsList.size(); ++i) {
    const StatisticsEntry entry = stats->statisticsList[i];
    rt.log().Info("victim id: " + std::to_string(entry.victimID) + ", player id: " + std::to_string(entry.killerID));
    const int rank = StatisticsPlayerIDAndRank::GetRankOfPlayerID(rankList, entry.killerID);
    rt.log().Info("rank of player: " + std::to_string(rank) + "(-1)");
    // A catcher outside the ranking (rank 0) has no row to show its catch in.
    if (rank >= 1 && static_cast<size_t>(rank) <= playerDatas.size()) {
      if (StatisticsPlayerData_UI* row = playerDatas[static_cast<size_t>(rank - 1)].get()) {
        row->SpawnVictimInKillsPanel(entry.victimID);
      }
    }
    co_await engine::WaitRealtime(iconSeconds);
  }

  const PlayerCountManager* teams = PlayerCountManager::instance.get();
  if (!stats || !teams || !teams->isTeamGame) co_return;
  ShowTeamScore(teamScore1Text.get(), stats->teamScores[0]);
  ShowTeamScore(teamScore2Text.get(), stats->teamScores[1]);
}

}  // namespace game
