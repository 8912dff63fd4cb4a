/*
 * Checks a panel controller that opens, closes and plays animations by way of an Animator's isOpen
 * flag and its states. MakePanel builds the panel inside a creation batch so settings are in place
 * before start-up runs, and the tests then step frames of 0.1 s past the configured waits. Opening
 * and closing are observed through the animator, and delayed work also through the count of
 * running routines.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "game/behaviours/AnimationManager.h"

namespace game {
namespace {

constexpr float kFrameSeconds = 0.1f;

// Borrowed pointers to components that live in the runtime, so a Panel must not be used after its
// runtime is gone.
struct Panel {
  engine::Animator* animator = nullptr;
  AnimationManager* manager = nullptr;
  bool IsOpen() const { return animator->GetBool("isOpen"); }
};

// A panel whose controller starts open, as some panels are authored.
Panel MakePanel(engine::Runtime& runtime, const std::function<void(AnimationManager&)>& configure) {
  // The batch holds back start-up until it goes out of scope on return. Without it the manager
  // could start before configure has set its fields.
  engine::Runtime::CreationBatch batch(runtime);
  engine::Entity& entity = runtime.CreateEntity("panel");
  Panel panel;
  panel.animator = &entity.AddComponent<engine::Animator>();
  panel.animator->AddState("Idle");
  panel.animator->AddState("Intro");
  panel.animator->SetBool("isOpen", true);
  panel.manager = &entity.AddComponent<AnimationManager>();
  configure(*panel.manager);
  return panel;
}

TEST(AnimationManager, PanelNotOpenOnStartClosesAtCreation) {
  engine::Runtime runtime;
  // No frame is stepped here: closing has to happen as the batch ends.
  const Panel panel = MakePanel(runtime, [](AnimationManager&) {});
  EXPECT_EQ(panel.manager->_anim.get(), panel.animator);
  EXPECT_FALSE(panel.IsOpen()) << "closed even though the controller starts open";
}

TEST(AnimationManager, CloseAfterStartAloneOnlyClosesAtOnce) {
  engine::Runtime runtime;
  const Panel panel = MakePanel(runtime, [](AnimationManager& m) {
    m.closeAfterStart = true;
    m.waitingTimeToClose = 1.0f;
  });
  EXPECT_FALSE(panel.IsOpen());
  EXPECT_EQ(panel.manager->RunningRoutineCount(), 0u);
  panel.manager->OpenPanel();
  // Two seconds, twice the configured closing wait, so a delayed close would have shown.
  runtime.StepFrames(20, kFrameSeconds);
  EXPECT_TRUE(panel.IsOpen()) << "no delayed close without opening on start";
}

TEST(AnimationManager, OpensAfterItsWaitAndClosesCountingFromCreation) {
  engine::Runtime runtime;
  const Panel panel = MakePanel(runtime, [](AnimationManager& m) {
    m.isOpenOnStart = true;
    m.waitingTimeOnStart = 1.0f;
    m.closeAfterStart = true;
    m.waitingTimeToClose = 3.0f;
  });
  // The controller was authored open, so the flag is cleared by hand to make the delayed opening
  // visible.
  panel.animator->SetBool("isOpen", false);
  struct Mark {
    int frame;  // frames of 0.1 s since creation
    bool open;
  };
  // Opening falls on frame 10 (1 s) and closing on frame 30 (3 s). Were the closing wait counted
  // from the opening, the panel would still be open at frame 30 and close at 40.
  const Mark marks[] = {{9, false}, {10, true}, {29, true}, {30, false}, {50, false}};
  int frame = 0;
  for (const Mark& mark : marks) {
    // Marks count from creation, so just the difference is stepped: 9, 1, 19, 1 and 20 frames.
    runtime.StepFrames(mark.frame - frame, kFrameSeconds);
    frame = mark.frame;
    EXPECT_EQ(panel.IsOpen(), mark.open) << "at " << frame * kFrameSeconds << " s";
  }
}

TEST(AnimationManager, OpeningWaitStandsStillWhileTheGameIsFrozen) {
  engine::Runtime runtime;
  // Frozen before the panel exists, so none of the opening wait can pass early.
  runtime.time().SetTimeScale(0.0f);
  const Panel panel = MakePanel(runtime, [](AnimationManager& m) {
    m.isOpenOnStart = true;
    m.waitingTimeOnStart = 0.5f;
  });
  panel.animator->SetBool("isOpen", false);
  runtime.StepFrames(20, kFrameSeconds);
  EXPECT_FALSE(panel.IsOpen());
  runtime.time().SetTimeScale(1.0f);
  // Five frames are the full 0.5 s, which shows that the 20 frozen frames used up nothing.
  runtime.StepFrames(5, kFrameSeconds);
  EXPECT_TRUE(panel.IsOpen());
}

TEST(AnimationManager, PlaysTheNamedStateOnStartAndOnRequest) {
  engine::Runtime runtime;
  const Panel panel = MakePanel(runtime, [](AnimationManager& m) {
    m.setAnimationOnStart = true;
    m.animationNameOnStart = "Intro";
  });
  EXPECT_EQ(panel.animator->CurrentState(), "Intro");
  panel.manager->SetAnimation("Idle");
  EXPECT_EQ(panel.animator->CurrentState(), "Idle");
}

TEST(AnimationManager, PanelWithoutAControllerDoesNothing) {
  engine::Runtime runtime;
  // Declared outside the block because the batch has to close, and so start the manager, before
  // frames are stepped.
  AnimationManager* manager = nullptr;
  {
    engine::Runtime::CreationBatch batch(runtime);
    manager = &runtime.CreateEntity("bare panel").AddComponent<AnimationManager>();
    // Both start options are switched on so that start-up meets the missing animator on the
    // opening and the animation path.
    manager->isOpenOnStart = true;
    manager->setAnimationOnStart = true;
    manager->animationNameOnStart = "Intro";
  }
  runtime.StepFrames(2, kFrameSeconds);
  manager->OpenPanel();
  manager->ClosePanel();
  manager->SetAnimation("Idle");
  EXPECT_FALSE(manager->_anim);
}

}  // namespace
}  // namespace game
