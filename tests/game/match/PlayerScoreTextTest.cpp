/*
 * Exercises the text shown beside a seat: when it is visible, which colour it takes, and whether
 * it prints a score or a number of lives. AddLabel puts a text label and a score component on one
 * entity, and each test then runs a frame so the component can start before anything is checked.
 * Score changes go in through the scene's stats and reach the labels through a shared change
 * event, while lives are read from the match controller's table.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/game/MatchTestScene.h"
#include "engine/render/TextLabel.h"
#include "game/match/PlayerScoreText.h"

namespace game {
namespace {

// Both pointers borrow components owned by the runtime's entity, so a Label must not be used once
// that entity has been destroyed and freed.
struct Label {
  PlayerScoreText* score = nullptr;
  engine::TextLabel* text = nullptr;
};

// The batch stays open until the function returns, so playerID is already set when it closes.
Label AddLabel(engine::Runtime& runtime, int playerID) {
  engine::Runtime::CreationBatch batch(runtime);
  engine::Entity& entity = runtime.CreateEntity("score label " + std::to_string(playerID));
  Label label;
  label.text = &entity.AddComponent<engine::TextLabel>();
  // A marker that matches no score or lives text, so a label that was never written to shows up in
  // the checks.
  label.text->text = "unset";
  label.score = &entity.AddComponent<PlayerScoreText>();
  label.score->playerID = playerID;
  return label;
}

TEST(PlayerScoreText, StaysHiddenInItsSeatColourUntilACharacterTakesTheSeat) {
  MatchTestScene scene(4);
  // Raised before the label exists, so the "4" checked below cannot come from a change event; the
  // label has to read the stats itself.
  scene.stats->IncreasePlayerScore(2, 4);
  const Label human = AddLabel(scene.runtime, 2);
  const Label bot = AddLabel(scene.runtime, 7);
  scene.Frames(1);

  for (const Label& label : {human, bot}) {
    EXPECT_FALSE(label.text->IsEnabled()) << "seat " << label.score->playerID;
    EXPECT_FALSE(label.score->isEnabled);
  }
  EXPECT_EQ(human.text->color, MatchTestScene::SeatColor(2));
  EXPECT_EQ(bot.text->color, engine::Color::White()) << "seats past the human count are bots";
  EXPECT_EQ(human.text->text, "4") << "the seat's score as it stood before the first frame";

  human.score->EnableText();
  EXPECT_TRUE(human.text->IsEnabled());
  EXPECT_TRUE(human.score->isEnabled);
  human.score->DeactivateText();
  EXPECT_FALSE(human.text->IsEnabled());
}

TEST(PlayerScoreText, CountdownLabelsFollowTheirOwnSeatAndHiddenOnesKeepTheirText) {
  MatchTestScene scene(4, PlayModeSelection::Countdown);
  const Label seat0 = AddLabel(scene.runtime, 0);
  const Label seat1 = AddLabel(scene.runtime, 1);
  const Label hidden = AddLabel(scene.runtime, 2);
  scene.Frames(1);
  seat0.score->EnableText();
  seat1.score->EnableText();

  // No frame runs between the raise and the checks, so the refresh happens inside the call. Raises
  // add up: 3, then 3 + 9 = 12.
  scene.stats->IncreasePlayerScore(1, 3);
  EXPECT_EQ(seat1.text->text, "3") << "refreshed while the score is raised";
  EXPECT_EQ(seat0.text->text, "0");
  scene.stats->IncreasePlayerScore(1, 9);
  EXPECT_EQ(seat1.text->text, "12");

  scene.stats->IncreasePlayerScore(2, 5);
  EXPECT_EQ(hidden.text->text, "0") << "a seat with no character yet does not follow scores";
  hidden.score->EnableText();
  EXPECT_EQ(hidden.text->text, "5") << "enabling shows the current score";
}

TEST(PlayerScoreText, LivesLabelsCountLives) {
  struct Case {
    int lives;
    const char* text;
  };
  // Only 1 takes the singular, and 0 is plural like the rest. The last case leaves 3 lives in the
  // table, which the check after the loop relies on.
  const Case cases[] = {{1, "1 life"}, {2, "2 lives"}, {0, "0 lives"}, {3, "3 lives"}};
  MatchTestScene scene(4, PlayModeSelection::Lives);
  const Label label = AddLabel(scene.runtime, 3);
  scene.Frames(1);
  label.score->EnableText();
  for (const Case& c : cases) {
    scene.match->livesLeft[3] = c.lives;
    // Writing the table directly raises no event, so the refresh is asked for by hand.
    label.score->UpdateScore();
    EXPECT_EQ(label.text->text, c.text);
  }
  scene.stats->IncreasePlayerScore(3, 3);
  EXPECT_EQ(label.text->text, "3 lives") << "a score change refreshes the lives as they are";
}

TEST(PlayerScoreText, SeatOutsideTheLivesTableKeepsItsText) {
  MatchTestScene scene(4);
  // Valid indices are now 0 to 3, which puts 6 past the end and -1 before the start.
  scene.match->livesLeft.assign(4, 3);  // a four-seat match
  const Label beyond = AddLabel(scene.runtime, 6);
  const Label negative = AddLabel(scene.runtime, -1);
  scene.Frames(1);
  for (const Label& label : {beyond, negative}) {
    label.score->EnableText();
    // Written after enabling, because enabling refreshes the text; from here only a later refresh
    // could replace it.
    label.text->text = "kept";
  }
  scene.stats->IncreasePlayerScore(6, 2);
  EXPECT_EQ(beyond.text->text, "kept");
  EXPECT_EQ(negative.text->text, "kept");

  scene.runtime.Destroy(scene.match->entity());
  // Seat 1 would be a valid index, so here the text is kept because the controller is gone and not
  // because of the seat number.
  const Label withoutMatch = AddLabel(scene.runtime, 1);
  scene.Frames(1);
  withoutMatch.score->EnableText();
  withoutMatch.text->text = "kept";
  scene.stats->IncreasePlayerScore(1, 2);
  EXPECT_EQ(withoutMatch.text->text, "kept") << "no match controller, no lives table";
}

TEST(PlayerScoreText, RemovedLabelStopsListening) {
  MatchTestScene scene(4);
  const Label label = AddLabel(scene.runtime, 0);
  scene.Frames(1);
  // Checked first so that the later false proves an unsubscription and not a label that never
  // subscribed.
  ASSERT_TRUE(scene.stats->onPlayerScoreChanged.HasListeners());
  scene.runtime.Destroy(label.score->entity());
  scene.Frames(1);  // frees the label
  EXPECT_FALSE(scene.stats->onPlayerScoreChanged.HasListeners());
  scene.stats->IncreasePlayerScore(0, 1);
  EXPECT_EQ(scene.stats->playerScores[0], 1);
}

}  // namespace
}  // namespace game
