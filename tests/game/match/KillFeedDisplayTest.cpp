/*
 * Drives a single kill feed slot and checks the colours it gives its two images and the way its
 * controller opens and closes. Slot builds the entity, MatchTestScene supplies the seats and the
 * frames, and the tests call ShowKillFeed directly, with no manager choosing a slot. One frame
 * runs before the first call, and after it the display's anim points at the slot's own animator.
 */
#include <gtest/gtest.h>

#include "tests/game/MatchTestScene.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Image.h"
#include "game/behaviours/SetValueFalse.h"
#include "game/match/KillFeedDisplay.h"

namespace game {
namespace {

// A slot as a level carries it: two images and a controller that opens on
// "isOpen", clears the flag on entering the open state and closes again when
// the open animation has played.
struct Slot {
  explicit Slot(engine::Runtime& runtime) {
    // The batch stays open to the end of the constructor, so both image pointers are set on the
    // display before it closes.
    engine::Runtime::CreationBatch batch(runtime);
    engine::Entity& entity = runtime.CreateEntity("kill feed slot");
    animator = &entity.AddComponent<engine::Animator>();
    animator->AddState("Closed");
    engine::AnimatorState& open = animator->AddState("Open", kOpenSeconds);
    open.nextWhenDone = "Closed";
    auto clear = std::make_unique<SetValueFalse>();
    clear->parameterName = "isOpen";
    open.behaviours.push_back(std::move(clear));
    animator->AddTransition({"Closed", "Open", {{"isOpen"}}});
    killer = &runtime.CreateEntity("killer").AddComponent<engine::Image>();
    victim = &runtime.CreateEntity("victim").AddComponent<engine::Image>();
    display = &entity.AddComponent<KillFeedDisplay>();
    display->killerImage = killer;
    display->victimImage = victim;
  }

  static constexpr float kOpenSeconds = 0.5f;
  engine::Animator* animator = nullptr;
  engine::Image* killer = nullptr;
  engine::Image* victim = nullptr;
  KillFeedDisplay* display = nullptr;
};

TEST(KillFeedDisplay, TintsCatcherAndVictimAndOpens) {
  MatchTestScene scene(2);
  Slot slot(scene.runtime);
  scene.Frames(1);
  EXPECT_EQ(slot.display->anim.get(), slot.animator) << "taken from its own entity";
  // Both images start from black, so the white expected for the victim can only come from the
  // call.
  slot.killer->color = slot.victim->color = {0.0f, 0.0f, 0.0f, 1.0f};

  slot.display->ShowKillFeed(1, 5);
  EXPECT_EQ(slot.killer->color, MatchTestScene::SeatColor(1));
  EXPECT_EQ(slot.victim->color, engine::Color::White()) << "seat 5 is a bot in a two-player match";
  EXPECT_EQ(slot.animator->CurrentState(), "Open");

  slot.display->ShowKillFeed(12, 0);
  EXPECT_EQ(slot.killer->color, engine::Color::White()) << "no such seat";
  EXPECT_EQ(slot.victim->color, MatchTestScene::SeatColor(0));
}

TEST(KillFeedDisplay, OpensAgainForTheNextCatchOnceItHasPlayed) {
  MatchTestScene scene(2);
  Slot slot(scene.runtime);
  scene.Frames(1);
  slot.display->ShowKillFeed(0, 1);
  EXPECT_EQ(slot.animator->CurrentState(), "Open");
  EXPECT_FALSE(slot.animator->GetBool("isOpen")) << "cleared on entering the open state";
  // Six frames of 0.1 s make 0.6 s, just past the 0.5 s of the open animation, so the controller
  // has gone back to its closed state.
  scene.Frames(6);
  EXPECT_EQ(slot.animator->CurrentState(), "Closed");
  // Counting entries shows that the second catch enters the open state exactly once.
  const int enters = slot.animator->StateEnterCount();
  slot.display->ShowKillFeed(1, 0);
  EXPECT_EQ(slot.animator->CurrentState(), "Open");
  EXPECT_EQ(slot.animator->StateEnterCount(), enters + 1);
}

}  // namespace
}  // namespace game
