/*
 * Runs a whole level without a window and reads the clock's label before the match is released,
 * fifteen seconds into it and with ten seconds left.
 */
#include "game/match/MatchClockText.h"

#include <gtest/gtest.h>

#include "engine/render/TextLabel.h"
#include "game/content/HeadlessMatch.h"
#include "game/match/DeathManager.h"
#include "tests/game/LevelFixture.h"

namespace game {
namespace {

TEST(MatchClockText, ShowsMinutesAndSecondsLeftUntilTheLastTenSecondsTakeOver) {
  LevelFixture level;
  engine::Entity* clock = level.rt.FindByName("MatchClock");
  ASSERT_NE(clock, nullptr);
  const engine::TextLabel* label = clock->GetComponent<engine::TextLabel>();
  ASSERT_TRUE(level.rt.StepUntil([&] { return content::InitialSpawnFinished(level.rt); }, 5.0f, LevelFixture::kFrameSeconds));
  level.rt.Step(LevelFixture::kFrameSeconds);
  EXPECT_EQ(label->text, "1:00");
  content::PressReady(level.rt);
  // At 50 frames a second, 50 * 15 frames are the fifteen seconds that take the clock from 1:00 to
  // 0:45.
  level.rt.StepFrames(50 * 15 + 1, LevelFixture::kFrameSeconds);
  EXPECT_EQ(label->text, "0:45");
  DeathManager::instance->timeLeft = 10.0f;
  // The label follows timeLeft only as frames run, so a step must come between the write and the
  // check.
  level.rt.Step(LevelFixture::kFrameSeconds);
  EXPECT_EQ(label->text, "") << "the large countdown of the match controller shows now";
}

}  // namespace
}  // namespace game
