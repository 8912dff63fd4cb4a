/*
 * Checks the results panel: how it fills its rows from the ranking, which rows it hides, and when
 * the catch icons and team scores appear. A fixture builds the panel with its rows and labels in
 * code, then freezes game time. Tests first put scores, catches or eliminations into the
 * registries, since filling the panel reads them and starts the timed part. After that they step
 * frames and look at the rows, icons and animator flags. The waits run on real time, so stepping
 * moves them on although the game stands still.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Image.h"
#include "game/match/StatisticsPanel.h"
#include "game/match/StatisticsPlayerData_UI.h"
#include "game/menu/TeamColorText.h"
#include "tests/game/MatchTestScene.h"

namespace game {
namespace {

constexpr const char* kIconTemplate = "MiniPlayer";
// A grey apart from the white used for bots, so an icon that was never tinted does not pass for a
// bot's.
const engine::Color kIconColor{0.3f, 0.3f, 0.3f, 1.0f};

// A results panel of ten rows and two team labels, built in code beside the
// registries. The game is frozen (time scale 0) as a results screen may be:
// the panel's waits are in real time.
struct PanelScene {
  explicit PanelScene(int humans = 4, PlayModeSelection mode = PlayModeSelection::Countdown) : scene(humans, mode) {
    engine::Runtime& rt = scene.runtime;
    rt.log().StartCapture();
    rt.RegisterTemplate(kIconTemplate, [](engine::Runtime& r) -> engine::Entity& {
      engine::Entity& icon = r.CreateEntity(kIconTemplate);
      icon.AddComponent<engine::Image>().color = kIconColor;
      return icon;
    });
    {
      engine::Runtime::CreationBatch batch(rt);
      engine::Entity& root = rt.CreateEntity("StatisticsPanel");
      panel = &root.AddComponent<StatisticsPanel>();
      for (int j = 0; j < kMaxSeats; ++j) {
        engine::Entity& e = rt.CreateEntity("Row");
        e.SetParent(&root);
        auto& row = e.AddComponent<StatisticsPlayerData_UI>();
        row.miniPlayerTemplate = kIconTemplate;
        row.placeText = Child(e, "Place").AddComponent<engine::TextLabel>();
        row.scoreText = Child(e, "Score").AddComponent<engine::TextLabel>();
        row.playerImage = Child(e, "Picture").AddComponent<engine::Image>();
        row.killsPanel = Child(e, "Kills");
        // Rows are kept in the order they are handed to the panel, so index j here is the panel's
        // row j, which shows the j-th entry of the ranking.
        rows.push_back(&row);
        panel->playerDatas.emplace_back(&row);
      }
      for (int team = 0; team < 2; ++team) {
        engine::Entity& e = Child(root, "TeamScore");
        e.AddComponent<engine::TextLabel>();
        teamAnimators.push_back(&e.AddComponent<engine::Animator>());
        auto& label = e.AddComponent<TeamColorText>();
        label.teamID = team;
        (team == 0 ? panel->teamScore1Text : panel->teamScore2Text) = label;
      }
    }
    // Bots are off unless a test asks for them, so just the human seats keep a row.
    scene.settings->botEnabled = false;
    Frames(1);
    // Frozen after the first frame, which still runs at normal speed.
    rt.time().SetTimeScale(0.0f);
  }

  engine::Entity& Child(engine::Entity& parent, const char* name) {
    engine::Entity& e = scene.runtime.CreateEntity(name);
    e.SetParent(&parent);
    return e;
  }

  void SetScores(const std::vector<int>& scores) {
    // Adds to what is there, so it sets the scores only when called once on a fresh scene.
    for (size_t seat = 0; seat < scores.size(); ++seat) scene.stats->IncreasePlayerScore(static_cast<int>(seat), scores[seat]);
  }

  // Frames of 0.02 s, the game frozen or not.
  void Frames(int count) { scene.runtime.StepFrames(count, 0.02f); }
  // Adding a half rounds to the nearest frame: 1.48 s gives 74 frames even if the float division
  // lands slightly below 74.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / 0.02f + 0.5f)); }

  std::vector<engine::Image*> Icons(int row) const {
    std::vector<engine::Image*> out;
    // Children are listed in the order they were added, so the last icon is the newest.
    for (engine::Entity* icon : rows[static_cast<size_t>(row)]->killsPanel->transform().Children()) {
      out.push_back(icon->GetComponent<engine::Image>());
    }
    return out;
  }
  std::vector<std::string> Places() const {
    std::vector<std::string> out;
    for (const StatisticsPlayerData_UI* row : rows) {
      // Hidden rows are left out, so the size of the result is also the number of visible rows.
      if (row->entity().ActiveSelf()) out.push_back(row->placeText->text);
    }
    return out;
  }

  MatchTestScene scene;
  StatisticsPanel* panel = nullptr;          // owned by the runtime's entities
  std::vector<StatisticsPlayerData_UI*> rows;
  std::vector<engine::Animator*> teamAnimators;
};

// The place is the row's position unless its score equals that of the row above, whose place it
// then takes over. Scores 6, 3, 3, 0 give 1, 2, 2, 4: the place after a tie is skipped. The
// ranking itself has no ties, so seats with equal scores come in id order.
TEST(StatisticsPanel, RowsFollowTheRankingWithSharedPlacesForEqualScores) {
  struct Case {
    const char* name;
    std::vector<int> scores;  // by seat
    std::vector<int> seatsInOrder;
    std::vector<std::string> places;
  };
  const Case cases[] = {
      {"a leader and a tie", {6, 3, 3, 0}, {0, 1, 2, 3}, {"1.", "2.", "2.", "4."}},
      {"nobody scored", {0, 0, 0, 0}, {0, 1, 2, 3}, {"1.", "1.", "1.", "1."}},
      {"two ties", {3, 1, 5, 3}, {2, 0, 3, 1}, {"1.", "2.", "2.", "4."}},
      {"ties all the way down", {1, 5, 3, 5}, {1, 3, 2, 0}, {"1.", "1.", "3.", "4."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PanelScene s(4);
    s.SetScores(c.scores);
    StatisticsPanel::Instance->FillKilledPlayerPanels();
    EXPECT_EQ(s.Places(), c.places);
    for (size_t j = 0; j < c.seatsInOrder.size(); ++j) {
      const int seat = c.seatsInOrder[j];
      const StatisticsPlayerData_UI& row = *s.rows[j];
      EXPECT_EQ(row.myID, seat) << "row " << j;
      EXPECT_EQ(row.scoreText->text, std::to_string(c.scores[static_cast<size_t>(seat)])) << "row " << j;
      const engine::Color color = MatchTestScene::SeatColor(seat);
      EXPECT_EQ(row.scoreText->color, color) << "row " << j;
      EXPECT_EQ(row.placeText->color, color) << "row " << j;
      EXPECT_EQ(row.playerImage->color, color) << "row " << j;
    }
    // Four humans and no bots leave rows 4 to 9 without a seat in the match.
    for (size_t j = 4; j < s.rows.size(); ++j) EXPECT_FALSE(s.rows[j]->entity().ActiveSelf()) << "row " << j;
  }
  PanelScene s(4);
  s.SetScores({5, 5, 3, 3, 1});
  // The number of players is read when the panel is filled, so raising it after the scene was
  // built still brings a fifth row. Two ties in a row then give 1, 1, 3, 3, 5.
  s.scene.settings->playerCount = 5;
  s.panel->FillKilledPlayerPanels();
  EXPECT_EQ(s.Places(), (std::vector<std::string>{"1.", "1.", "3.", "3.", "5."}));
}

TEST(StatisticsPanel, LivesModeRanksByEliminationWithoutTiesAndStillShowsCatchScores) {
  PanelScene s(4, PlayModeSelection::Lives);
  s.SetScores({3, 3, 0, 3});
  // Survivors 3 and 1 in front, then seat 0, out last, then seat 2, out first.
  s.scene.match->deadPlayerIDList = {3, 1, 0, 2};
  s.panel->FillKilledPlayerPanels();
  EXPECT_EQ(s.Places(), (std::vector<std::string>{"1.", "2.", "3.", "4."})) << "equal scores, distinct places";
  const std::vector<int> order = {3, 1, 0, 2};
  // By score seats 0, 1 and 3 would be tied in front; the rows keep the elimination order instead.
  for (size_t j = 0; j < order.size(); ++j) EXPECT_EQ(s.rows[j]->myID, order[j]) << "row " << j;
  EXPECT_EQ(s.rows[0]->scoreText->text, "3");
  EXPECT_EQ(s.rows[3]->scoreText->text, "0");
  // The ranking covers all ten seats although four rows are shown.
  EXPECT_EQ(s.panel->rankList.size(), 10u);
}

TEST(StatisticsPanel, OnlyTheSeatsOfTheMatchKeepARow) {
  struct Case {
    int humans;
    bool bots;
    int fill;
    size_t visible;
  };
  // With bots on, the larger of the human count and the fill count is shown: 2 humans filled to 4
  // give 4 rows, 3 humans with a fill of 2 stay at 3. With bots off the fill count has no effect.
  const Case cases[] = {{2, true, 4, 4}, {2, false, 4, 2}, {3, true, 2, 3}, {10, false, 0, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.humans << " humans, bots " << c.bots << ", fill " << c.fill);
    PanelScene s(c.humans);
    s.scene.settings->botEnabled = c.bots;
    s.scene.settings->minPlayersBotFillCount = c.fill;
    s.panel->FillKilledPlayerPanels();
    EXPECT_EQ(s.Places().size(), c.visible);
    for (size_t j = c.visible; j < s.rows.size(); ++j) {
      // Nobody scored, so the ranking is in id order and row j belongs to seat j, hidden or not.
      EXPECT_EQ(s.rows[j]->myID, static_cast<int>(j)) << "every row is still coloured";
    }
  }
}

TEST(StatisticsPanel, CatchIconsArriveOneByOneInTheCatchersRowInTheVictimsColour) {
  PanelScene s(2);
  s.scene.settings->botEnabled = true;
  s.scene.settings->minPlayersBotFillCount = 4;
  // Seat 0 leads with 4 points, bot 2 has 3, seat 1 has 1.
  s.SetScores({4, 1, 3});
  // Pairs of catcher and victim. The ranking puts seat 0 in row 0, bot 2 in row 1 and seat 1 in
  // row 2, so the icons go to rows 0, 1, 0 and 2. Four catches share two seconds, which makes half
  // a second between icons.
  const std::vector<std::pair<int, int>> catches = {{0, 2}, {2, 1}, {0, 3}, {1, 3}};
  for (const auto& [killer, victim] : catches) s.scene.stats->AddListItem(killer, victim);
  s.panel->FillKilledPlayerPanels();

  // 74 frames end at 1.48 s; the next one reaches 1.5 s and brings the first icon.
  s.Seconds(1.48f);
  EXPECT_TRUE(s.Icons(0).empty()) << "1.5 s before the first icon";
  s.Frames(1);
  ASSERT_EQ(s.Icons(0).size(), 1u);
  EXPECT_EQ(s.Icons(0)[0]->color, engine::Color::White()) << "a bot victim is white";
  EXPECT_EQ(s.Icons(1).size(), 0u);
  s.Seconds(0.48f);
  EXPECT_EQ(s.Icons(1).size(), 0u) << "the next one half a second later";
  s.Frames(1);
  ASSERT_EQ(s.Icons(1).size(), 1u) << "bot 2's catch goes to its row, the second";
  EXPECT_EQ(s.Icons(1)[0]->color, MatchTestScene::SeatColor(1));
  s.Seconds(0.5f);
  ASSERT_EQ(s.Icons(0).size(), 2u);
  s.Seconds(0.5f);
  ASSERT_EQ(s.Icons(2).size(), 1u);
  EXPECT_EQ(s.Icons(2)[0]->color, engine::Color::White());
  EXPECT_EQ(s.Icons(0)[1]->entity().transform().Parent(), s.rows[0]->killsPanel.get()) << "the last child of the row";
  // Long enough for more icons to show up if the list were gone through twice.
  s.Seconds(3.0f);
  EXPECT_EQ(s.Icons(0).size() + s.Icons(1).size() + s.Icons(2).size() + s.Icons(3).size(), 4u);

  // Two messages for each catch, in the order of the catches. The whole captured list is compared,
  // so any further message at this level from the panel or the registries breaks the test.
  EXPECT_EQ(s.scene.runtime.log().CapturedTexts(engine::LogLevel::Info),
            (std::vector<std::string>{"victim id: 2, player id: 0", "rank of player: 1(-1)",
                                      "victim id: 1, player id: 2", "rank of player: 2(-1)",
                                      "victim id: 3, player id: 0", "rank of player: 1(-1)",
                                      "victim id: 3, player id: 1", "rank of player: 3(-1)"}));
}

TEST(StatisticsPanel, TeamScoresOpenOnlyAfterTheLastIcon) {
  struct Case {
    int catches;
    // The first wait of 1.5 s plus the icons' share: two catches take one second each, 1.5 + 2 =
    // 3.5; with none, the share falls away and 1.5 remains.
    float teamsAfterSeconds;  // real seconds after the filling started
  };
  // Every icon is followed by its share of two seconds, the last one too.
  for (const Case c : {Case{2, 3.5f}, Case{0, 1.5f}}) {
    SCOPED_TRACE(testing::Message() << c.catches << " catches");
    PanelScene s(4);
    s.scene.settings->isTeamGame = true;
    for (int i = 0; i < c.catches; ++i) s.scene.stats->AddListItem(0, 1);
    s.scene.stats->AddTeamScore(0, 6);
    s.scene.stats->AddTeamScore(1, 1);
    s.panel->FillKilledPlayerPanels();
    // Stops one frame short, when the icons are all there but the team labels must still be
    // closed.
    s.Seconds(c.teamsAfterSeconds - 0.02f);
    EXPECT_EQ(s.Icons(0).size(), static_cast<size_t>(c.catches));
    for (engine::Animator* animator : s.teamAnimators) EXPECT_FALSE(animator->GetBool("isOpen"));
    s.Frames(1);
    for (engine::Animator* animator : s.teamAnimators) EXPECT_TRUE(animator->GetBool("isOpen"));
    EXPECT_EQ(s.panel->teamScore1Text->entity().GetComponent<engine::TextLabel>()->text, "6");
    EXPECT_EQ(s.panel->teamScore2Text->entity().GetComponent<engine::TextLabel>()->text, "1");
  }
  PanelScene s(4);
  s.panel->FillKilledPlayerPanels();
  // Far past the 1.5 s after which a team match without catches opens its labels, so a closed
  // label here is due to the mode and not to the wait.
  s.Seconds(5.0f);
  for (engine::Animator* animator : s.teamAnimators) EXPECT_FALSE(animator->GetBool("isOpen")) << "not a team match";
}

}  // namespace
}  // namespace game
