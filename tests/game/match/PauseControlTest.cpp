/*
 * Brings a level to its released match, then pauses and resumes it through the Escape key, a lost
 * focus, a pad's Start button and the button on the screen. The initial spawn must finish and
 * ready must be pressed first, because Escape does not pause a match that the ready button still
 * holds.
 */
#include "game/match/PauseControl.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "game/content/HeadlessMatch.h"
#include "game/match/DeathManager.h"
#include "tests/game/LevelFixture.h"

namespace game {
namespace {

TEST(PauseControl, EscapePausesOnlyAReleasedMatchShowsThePanelAndResumesIt) {
  LevelFixture level;
  ASSERT_TRUE(level.rt.StepUntil([&] { return content::InitialSpawnFinished(level.rt); }, 5.0f, LevelFixture::kFrameSeconds));
  PauseControl* pause = level.rt.FindFirst<PauseControl>();
  ASSERT_NE(pause, nullptr);
  level.Key(engine::Key::Escape);
  EXPECT_FALSE(pause->IsPausedHere()) << "the ready button still holds the match";
  // The time scale is zero under the ready button's hold as well as in a pause, so only
  // IsPausedHere tells the two apart.
  EXPECT_EQ(level.rt.time().TimeScale(), 0.0f);

  ASSERT_TRUE(content::PressReady(level.rt));
  level.rt.Step(LevelFixture::kFrameSeconds);
  level.Key(engine::Key::Escape);
  EXPECT_TRUE(pause->IsPausedHere());
  EXPECT_EQ(level.rt.time().TimeScale(), 0.0f);
  EXPECT_NE(level.rt.FindByName("PausePanel"), nullptr);
  // The match clock has to stop with the time scale, so fifty frames must leave timeLeft exactly
  // as it was.
  const float clock = DeathManager::instance->timeLeft;
  level.rt.StepFrames(50, LevelFixture::kFrameSeconds);
  EXPECT_EQ(DeathManager::instance->timeLeft, clock);

  level.Key(engine::Key::Escape);
  EXPECT_FALSE(pause->IsPausedHere());
  EXPECT_EQ(level.rt.time().TimeScale(), 1.0f);
  EXPECT_EQ(level.rt.FindByName("PausePanel"), nullptr);

  // Another window takes the focus: the match pauses.
  engine::InputEvent lost;
  lost.kind = engine::InputEvent::Kind::FocusLost;
  // A pushed event takes effect in the frame that follows, so the step has to come before the flag
  // is read.
  level.rt.input().Push(lost);
  level.rt.Step(LevelFixture::kFrameSeconds);
  EXPECT_TRUE(pause->IsPausedHere());
}

TEST(PauseControl, TheStartButtonOfAPadAndThePauseButtonPauseToo) {
  LevelFixture level;
  ASSERT_TRUE(level.rt.StepUntil([&] { return content::InitialSpawnFinished(level.rt); }, 5.0f, LevelFixture::kFrameSeconds));
  ASSERT_TRUE(content::PressReady(level.rt));
  level.rt.Step(LevelFixture::kFrameSeconds);
  PauseControl* pause = level.rt.FindFirst<PauseControl>();
  engine::InputEvent start;
  start.kind = engine::InputEvent::Kind::PadButtonDown;
  start.button = engine::PadButton::Start;
  level.rt.input().Push(start);
  level.rt.Step(LevelFixture::kFrameSeconds);
  EXPECT_TRUE(pause->IsPausedHere());
  // TogglePause acts at once, without a frame in between. The match runs again here, so the press
  // below has a pause to start.
  pause->TogglePause();
  EXPECT_EQ(level.rt.time().TimeScale(), 1.0f);
  engine::Entity* button = level.rt.FindByName("PauseButton");
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->GetComponent<engine::Button>()->Press());
  EXPECT_TRUE(pause->IsPausedHere());
}

}  // namespace
}  // namespace game
