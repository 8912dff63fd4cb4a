/*
 * Checks the registry that keeps player scores, team scores and the list of catches, and that
 * turns them into a ranking. A ranking is a list of seat and place rows covering all ten seats,
 * built from the scores in countdown mode and from the order of elimination in lives mode, where
 * the match controller supplies who dropped out. The tests feed the registry through its public
 * calls, then compare the returned list, the stored list and the lookups of single seats. The last
 * test follows the registry through scene loads, which reset the counts but not the ranking.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/MatchTestScene.h"
#include "game/match/PlayerMovement.h"
#include "game/match/StatisticsManager.h"

namespace game {
namespace {

using Rows = std::vector<StatisticsPlayerIDAndRank>;

// Rows (id, place) for the ids in the order given, places counting from 1.
Rows RanksInOrder(const std::vector<int>& ids) {
  Rows rows;
  for (size_t i = 0; i < ids.size(); ++i) rows.emplace_back(ids[i], static_cast<int>(i) + 1);
  return rows;
}

// Tied seats still get distinct places here: with scores 3, 6, 3 seat 1 is first, seat 0 second
// and seat 2 third, followed by the seats with no points. Sharing a place is left to the results
// panel.
TEST(StatisticsManager, ScoreRankingPutsHigherScoresFirstAndTiesToTheLowerId) {
  struct Case {
    const char* name;
    std::vector<int> scores;  // seats 0, 1, ...; the rest stay 0
    std::vector<int> expectedOrder;
  };
  const Case cases[] = {
      {"all zero", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"two tied behind a leader", {3, 6, 3}, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"an empty seat and a negative score", {0, 0, 0, 0, -1, 0, 0, 0, 0, 5}, {9, 0, 1, 2, 3, 5, 6, 7, 8, 4}},
      {"all tied but the last", {2, 2, 2, 2, 2, 2, 2, 2, 2, 4}, {9, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchTestScene scene;
    StatisticsManager& stats = *scene.stats;
    for (size_t seat = 0; seat < c.scores.size(); ++seat) {
      // Scores are added, not set; a new scene for each case makes the sum equal to the table's
      // number. In the third case seat 4 ends at -1 and so falls behind the seats that have 0.
      stats.IncreasePlayerScore(static_cast<int>(seat), c.scores[seat]);
    }

    const Rows expected = RanksInOrder(c.expectedOrder);
    EXPECT_EQ(stats.GetPlayerRankListByScore(), expected);
    // The returned list is also stored, and both must agree because other code can read either.
    EXPECT_EQ(stats.rankList, expected);
    EXPECT_EQ(stats.CreatePlayerRankList(), expected) << "countdown mode ranks by score";
    for (const StatisticsPlayerIDAndRank& row : expected) {
      EXPECT_EQ(stats.GetPlayerRankByScore(row.playerID), row.playerRank) << "seat " << row.playerID;
      EXPECT_EQ(StatisticsPlayerIDAndRank::GetRankOfPlayerID(expected, row.playerID), row.playerRank);
    }
  }
}

TEST(StatisticsManager, RankLookupsAnswerZeroForUnknownSeats) {
  MatchTestScene scene;
  EXPECT_EQ(scene.stats->GetPlayerRankByScore(-1), 0);
  EXPECT_EQ(scene.stats->GetPlayerRankByScore(kMaxSeats), 0);
  EXPECT_EQ(scene.stats->GetPlayerRankByLifeTime(4), 0) << "nobody dropped out yet";
  const Rows rows = {{3, 1}, {7, 2}, {3, 5}};
  // Seat 3 stands in two rows with places 1 and 5; the search stops at the first.
  EXPECT_EQ(StatisticsPlayerIDAndRank::GetRankOfPlayerID(rows, 3), 1) << "the first row for the seat counts";
  EXPECT_EQ(StatisticsPlayerIDAndRank::GetRankOfPlayerID(rows, 8), 0);
  EXPECT_EQ(StatisticsPlayerIDAndRank::GetRankOfPlayerID({}, 0), 0);
}

TEST(StatisticsManager, LifetimeRankingListsSurvivorsThenLastOutFirstThenEmptySeats) {
  // A four-seat lives match: seat 2 dropped out first, then seat 0; the
  // characters of seats 1 and 3 are still in the arena.
  MatchTestScene scene(4, PlayModeSelection::Lives);
  // The list runs from the last one out to the first one out, so a seat's place is its position
  // plus one: seat 0 gets 1, seat 2 gets 2.
  scene.match->deadPlayerIDList = {0, 2};
  {
    engine::Runtime::CreationBatch batch(scene.runtime);
    // Seats 1 and 3 stand in no list; these characters are the sign that they are still playing.
    for (int seat : {1, 3}) {
      engine::Entity& character = scene.runtime.CreateEntity("character");
      character.tag = "Player";
      character.AddComponent<PlayerMovement>().playerID = seat;
    }
  }
  StatisticsManager& stats = *scene.stats;
  EXPECT_EQ(stats.GetPlayerRankByLifeTime(0), 1);
  EXPECT_EQ(stats.GetPlayerRankByLifeTime(2), 2);
  EXPECT_EQ(stats.GetPlayerRankByLifeTime(1), 0) << "a survivor is not in the list before it is completed";

  const Rows ranking = stats.CreatePlayerRankList();
  ASSERT_EQ(ranking.size(), 10u);
  // The two front places are sorted before comparing, since which survivor is found first is not
  // part of the rule.
  std::vector<int> survivors = {ranking[0].playerID, ranking[1].playerID};
  std::sort(survivors.begin(), survivors.end());
  EXPECT_EQ(survivors, (std::vector<int>{1, 3})) << "survivors first, in the order the controller finds them";
  std::vector<int> order;
  for (const auto& row : ranking) order.push_back(row.playerID);
  const std::vector<int> rest(order.begin() + 2, order.end());
  // After the survivors come seats 0 and 2 from the elimination list, then the seats that took no
  // part, by id.
  EXPECT_EQ(rest, (std::vector<int>{0, 2, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(ranking, RanksInOrder(order)) << "places 1 to 10 down the list";
  EXPECT_EQ(stats.rankList, ranking);
  // Building the ranking has a lasting effect: the lookup that answered 0 for seat 1 above now
  // gives its place.
  for (const auto& row : ranking) EXPECT_EQ(stats.GetPlayerRankByLifeTime(row.playerID), row.playerRank);
}

TEST(StatisticsManager, LifetimeRankingWithoutAMatchControllerListsSeatsInIdOrder) {
  MatchTestScene scene(4, PlayModeSelection::Lives);
  // With the controller gone there is no elimination order, so the list falls back to ids. It
  // still has ten rows, while the lookup of a single seat answers 0.
  scene.runtime.Destroy(scene.match->entity());
  EXPECT_EQ(scene.stats->GetPlayerRankListByLifeTime(), RanksInOrder({0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(scene.stats->GetPlayerRankByLifeTime(0), 0);
}

TEST(StatisticsManager, ScoreChangesRaiseTheNotificationAndForeignIdsChangeNothing) {
  MatchTestScene scene;
  StatisticsManager& stats = *scene.stats;
  stats.IncreasePlayerScore(4, 1);
  EXPECT_EQ(stats.playerScores[4], 1) << "a score changes with nobody listening";

  int raised = 0;
  std::vector<int> scoresSeenByListener;
  stats.onPlayerScoreChanged.Subscribe([&] {
    ++raised;
    // Copied inside the callback, so the check sees what a listener finds at the moment of the
    // call and not the state after later changes.
    scoresSeenByListener = stats.playerScores;
  });
  stats.IncreasePlayerScore(2, 3);
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(scoresSeenByListener[2], 3) << "listeners run after the change";

  // One id below the range, the first one above it and one far outside; none may write to the
  // score lists or raise the notification.
  for (int foreignID : {-1, kMaxSeats, 1000}) {
    stats.IncreasePlayerScore(foreignID, 5);
    stats.AddTeamScore(foreignID, 5);
  }
  // The first team id past the end, nearer the limit than the seat ids tried above.
  stats.AddTeamScore(StatisticsManager::kTeamCount, 5);
  EXPECT_EQ(raised, 1) << "an ignored id raises nothing";
  // Seat 2 has its 3 and seat 4 the 1 from before the subscription; none of the ignored fives got
  // in.
  EXPECT_EQ(stats.playerScores, (std::vector<int>{0, 0, 3, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(stats.teamScores, (std::vector<int>{0, 0}));

  stats.AddTeamScore(1, 3);
  stats.AddTeamScore(1, 1);
  EXPECT_EQ(stats.teamScores, (std::vector<int>{0, 4}));
  EXPECT_EQ(raised, 1) << "team scores raise no notification";
}

TEST(StatisticsManager, ClearListEmptiesCatchesAndTeamScoresButKeepsPlayerScores) {
  MatchTestScene scene;
  StatisticsManager& stats = *scene.stats;
  stats.IncreasePlayerScore(1, 3);
  stats.AddListItem(1, 4);
  stats.AddListItem(4, 1);
  stats.AddTeamScore(1, 3);
  // An entry holds the catcher first, then the seat that was caught.
  EXPECT_EQ(stats.statisticsList, (std::vector<StatisticsEntry>{{1, 4}, {4, 1}})) << "catches in the order reported";

  stats.ClearList();
  EXPECT_TRUE(stats.statisticsList.empty());
  EXPECT_EQ(stats.teamScores, (std::vector<int>{0, 0}));
  // Player scores outlast the clearing; a scene load resets them, as the next test shows.
  EXPECT_EQ(stats.playerScores[1], 3);
}

TEST(StatisticsManager, EverySceneLoadStartsFromZeroAndTheFirstRegistryStays) {
  MatchTestScene scene;
  StatisticsManager* first = scene.stats;
  // Each level carries its own registry, which gives way to the first one.
  scene.runtime.RegisterScene("level", [](engine::Runtime& rt) {
    // Runs at each load of the level, so each time a second registry appears beside the one that
    // survived from the scene before.
    rt.CreateEntity("level statistics").AddComponent<StatisticsManager>();
  });
  first->IncreasePlayerScore(3, 6);
  first->AddListItem(3, 5);
  first->AddTeamScore(1, 6);
  // Taken before the loads, to compare with the stored ranking afterwards.
  const Rows ranking = first->GetPlayerRankListByScore();

  for (int load = 0; load < 2; ++load) {
    SCOPED_TRACE(load == 0 ? "into the level" : "restart of the level");
    ASSERT_TRUE(scene.runtime.LoadSceneNow("level"));
    ASSERT_EQ(StatisticsManager::Instance.get(), first);
    EXPECT_EQ(scene.runtime.FindAll<StatisticsManager>().size(), 1u) << "the level's copy removed itself";
    EXPECT_TRUE(first->statisticsList.empty());
    EXPECT_EQ(first->playerScores, std::vector<int>(kMaxSeats, 0));
    EXPECT_EQ(first->teamScores, std::vector<int>(StatisticsManager::kTeamCount, 0));
    EXPECT_EQ(first->rankList, ranking) << "a load leaves the last ranking alone";
    // Leaves a point behind, so that the next load, and the one after the loop, has something to
    // reset.
    first->IncreasePlayerScore(0, 1);
  }

  // A load asked for during a frame happens at its end.
  ASSERT_TRUE(scene.runtime.LoadScene("level"));
  // LoadScene only notes the request; the frame has to finish before the scores are back at zero.
  scene.Frames(1);
  EXPECT_EQ(first->playerScores[0], 0);
}

}  // namespace
}  // namespace game
