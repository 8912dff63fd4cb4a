/*
 * Checks how PauseUnpause writes the time scale of a bare runtime. PauseGame and UnpauseGame act
 * at once, while SwitchPause waits out its delay in real time and chooses by the scale it finds at
 * the end: zero becomes one, and another scale becomes zero.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "game/match/PauseUnpause.h"

namespace game {
namespace {

constexpr float kFrameSeconds = 0.1f;

struct PauseScene : ::testing::Test {
  float Scale() const { return runtime.time().TimeScale(); }

  engine::Runtime runtime;
  // Members are built in the order they are declared, so runtime has to stay above this reference,
  // which is made from it.
  PauseUnpause& pause = runtime.CreateEntity("pause").AddComponent<PauseUnpause>();
};

TEST_F(PauseScene, PauseAndUnpauseWriteTheScale) {
  pause.UnpauseGame();
  EXPECT_EQ(Scale(), 1.0f) << "unpausing a running game changes nothing";
  pause.PauseGame();
  EXPECT_EQ(Scale(), 0.0f);
  pause.PauseGame();
  EXPECT_EQ(Scale(), 0.0f);
  pause.UnpauseGame();
  EXPECT_EQ(Scale(), 1.0f);
}

TEST_F(PauseScene, SwitchWhileFrozenResumesHalfARealSecondLater) {
  pause.PauseGame();
  pause.SwitchPause(0.5f);
  // Four frames make 0.4 s and the fifth completes the 0.5 s, although game time stands still.
  runtime.StepFrames(4, kFrameSeconds);
  EXPECT_EQ(Scale(), 0.0f);
  runtime.Step(kFrameSeconds);
  EXPECT_EQ(Scale(), 1.0f);
}

TEST_F(PauseScene, TwoSwitchesBothHappenAndEndWhereTheyBegan) {
  for (float initialScale : {0.0f, 1.0f}) {
    SCOPED_TRACE(initialScale);
    runtime.time().SetTimeScale(initialScale);
    pause.SwitchPause(0.5f);
    runtime.StepFrames(2, kFrameSeconds);
    pause.SwitchPause(0.5f);
    // The first switch is due at 0.5 s, after 2 + 3 frames. The second was asked for at 0.2 s and
    // is due at 0.7 s, two frames later.
    runtime.StepFrames(3, kFrameSeconds);
    EXPECT_EQ(Scale(), initialScale == 0.0f ? 1.0f : 0.0f) << "the first switch";
    runtime.StepFrames(2, kFrameSeconds);
    EXPECT_EQ(Scale(), initialScale) << "the second switch";
    runtime.StepFrames(10, kFrameSeconds);
    EXPECT_EQ(Scale(), initialScale) << "nothing more";
  }
}

TEST_F(PauseScene, SwitchTreatsAnyScaleButZeroAsRunning) {
  runtime.time().SetTimeScale(0.5f);
  pause.SwitchPause(0.0f);
  runtime.Step(kFrameSeconds);
  EXPECT_EQ(Scale(), 0.0f);
}

TEST_F(PauseScene, SwitchEndsWithItsEntity) {
  pause.PauseGame();
  pause.SwitchPause(0.5f);
  // Deactivating the entity drops the waiting switch, so even twice its delay leaves the game
  // paused.
  pause.entity().SetActive(false);
  runtime.StepFrames(10, kFrameSeconds);
  EXPECT_EQ(Scale(), 0.0f);
}

}  // namespace
}  // namespace game
