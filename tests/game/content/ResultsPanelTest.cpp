/*
 * Plays one seeded match without a window and follows the results panel from closed, through
 * opening after the end, to its two buttons. The test reads the panel's rows and compares them
 * with the scores and catch list in StatisticsManager, which the match filled. The order matters:
 * settings are changed after the level has loaded, since loading creates their manager, and before
 * the match is made ready. Quitting is pressed before playing again because the reload destroys
 * the panel.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/StatisticsManager.h"
#include "game/match/StatisticsPanel.h"
#include "game/match/StatisticsPlayerData_UI.h"
#include "game/menu/TeamColorText.h"

namespace game::content {
namespace {

constexpr float kFrameSeconds = 0.02f;

// Looks at direct children only and returns the first with that name, or null. Deeper descendants
// are not searched.
engine::Entity* ChildNamed(engine::Entity& parent, const std::string& name) {
  for (engine::Entity* child : parent.transform().Children()) {
    if (child->name == name) return child;
  }
  return nullptr;
}

// A missing child and a refused press both give false. A child that is found must carry a Button,
// as the component is used without a check.
bool Press(engine::Entity& content, const char* buttonName) {
  engine::Entity* e = ChildNamed(content, buttonName);
  return e && e->GetComponent<engine::Button>()->Press();
}

// A short team match in the hall, two humans and eight bots, played from the
// ready press to the results and on.
TEST(ResultsPanel, ClosedDuringTheMatchOpensAfterTheEndWithTheTableThenPlaysAgainOrQuits) {
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  // The seed fixes how the match goes. Another seed could give one without catches, and then the
  // table would have no icons to check.
  runtime.random().Seed(11);
  RegisterLevels(runtime);
  ASSERT_TRUE(runtime.LoadSceneNow(LevelSceneName("hall")));
  PlayerCountManager& settings = *PlayerCountManager::instance;
  settings.playerCount = 2;
  settings.minPlayersBotFillCount = 10;
  settings.timeForGame = 20.0f;
  settings.isTeamGame = true;
  ASSERT_TRUE(runtime.StepUntil([&] { return InitialSpawnFinished(runtime); }, 5.0f, kFrameSeconds));
  ASSERT_TRUE(PressReady(runtime));

  // The panel and the match are held by Ref because a Ref turns false when its object is
  // destroyed. The end of the test uses that to see that the reload happened.
  engine::Ref<StatisticsPanel> panel = StatisticsPanel::Instance.get();
  ASSERT_TRUE(panel);
  engine::Entity& content = *ChildNamed(panel->entity(), "Content");
  engine::Animator& animator = *panel->entity().GetComponent<engine::Animator>();
  engine::Ref<DeathManager> match = DeathManager::instance.get();
  // The match lasts 20 s, so 25 s leaves room for it to end.
  ASSERT_TRUE(runtime.StepUntil([&] { return match->gameHasEnded; }, 25.0f, kFrameSeconds));
  EXPECT_FALSE(content.ActiveSelf()) << "closed all match long";
  EXPECT_FALSE(animator.GetBool("isOpen"));
  EXPECT_FALSE(Press(content, "QuitButton")) << "a closed panel's buttons do not take presses";

  const double ended = runtime.time().GameTime();
  ASSERT_TRUE(runtime.StepUntil([&] { return content.ActiveSelf(); }, 2.0f, kFrameSeconds));
  // The panel opens 1.5 s after the end. Time moves in steps of 0.02 s, so the opening may be seen
  // up to one frame off.
  EXPECT_NEAR(runtime.time().GameTime() - ended, 1.5, kFrameSeconds + 1e-6);
  EXPECT_TRUE(animator.GetBool("isOpen"));

  const StatisticsManager& stats = *StatisticsManager::Instance;
  ASSERT_FALSE(stats.statisticsList.empty()) << "this seed's match has catches to show";
  // About 250 frames, 5 s of game time, for the rows and the team scores to finish appearing.
  runtime.StepFrames(static_cast<int>(5.0f / kFrameSeconds), kFrameSeconds);
  ASSERT_EQ(panel->playerDatas.size(), 10u);
  size_t icons = 0;
  for (size_t j = 0; j < panel->playerDatas.size(); ++j) {
    const StatisticsPlayerData_UI& row = *panel->playerDatas[j];
    EXPECT_TRUE(row.entity().ActiveSelf()) << "ten seats, ten rows";
    // Rows follow the ranking, not the seats, so each score is looked up by the row's myID and not
    // by its index j.
    EXPECT_EQ(row.myID, panel->rankList[j].playerID);
    EXPECT_EQ(row.scoreText->text, std::to_string(stats.playerScores[static_cast<size_t>(row.myID)]));
    icons += row.killsPanel->transform().Children().size();
  }
  EXPECT_EQ(icons, stats.statisticsList.size()) << "one icon per catch";
  for (const auto& team : {panel->teamScore1Text, panel->teamScore2Text}) {
    const auto* label = team->entity().GetComponent<engine::TextLabel>();
    EXPECT_TRUE(label->IsEnabled()) << "the team scores have opened";
    EXPECT_EQ(label->text, std::to_string(stats.teamScores[static_cast<size_t>(team->teamID)]));
  }

  // A quit is a request that the runtime only records. It can still be stepped, which lets the
  // test go on to the other button.
  EXPECT_FALSE(runtime.QuitRequested());
  EXPECT_TRUE(Press(content, "QuitButton"));
  EXPECT_TRUE(runtime.QuitRequested()) << "the program's loop stops on it";

  EXPECT_TRUE(Press(content, "PlayAgainButton"));
  // One frame carries out the reload. From here `content`, `animator` and `settings` refer to
  // objects of the old scene and must not be used.
  runtime.Step(kFrameSeconds);
  EXPECT_FALSE(panel) << "the arena was loaded again";
  EXPECT_FALSE(match);
  // The old match is gone, yet the instance is set: the reloaded scene has made its own, with an
  // empty catch list.
  ASSERT_TRUE(DeathManager::instance);
  EXPECT_TRUE(StatisticsManager::Instance->statisticsList.empty());
  EXPECT_TRUE(runtime.StepUntil([&] { return InitialSpawnFinished(runtime); }, 5.0f, kFrameSeconds)) << "a new match";
}

}  // namespace
}  // namespace game::content
