/*
 * Starts with the game paused and compares a wait in real time with one in game time, then checks
 * that a wait comes to nothing when its host goes inactive. The listed entities are switched off
 * beforehand, so an active one means the wait has ended.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "game/behaviours/WaitAndEnableObject.h"

namespace game {
namespace {

// A paused game (time scale 0): a real-time wait runs through it, a scaled
// one waits until the game runs again.
TEST(WaitAndEnableObject, ActivatesItsEntitiesAfterTheWaitInTheClockItWasGiven) {
  struct Case {
    bool useRealtime;
    bool activeWhilePaused;
  };
  for (const Case c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.useRealtime ? "real time" : "scaled time");
    engine::Runtime runtime;
    runtime.time().SetTimeScale(0.0f);
    engine::Entity& first = runtime.CreateEntity("first");
    engine::Entity& second = runtime.CreateEntity("second");
    engine::Entity& gone = runtime.CreateEntity("gone");
    for (engine::Entity* e : {&first, &second, &gone}) e->SetActive(false);
    auto& delayed = runtime.CreateEntity("delay").AddComponent<WaitAndEnableObject>();
    delayed.waitingTime = 1.0f;
    delayed.useRealtime = c.useRealtime;
    // The entity about to be removed stands in the middle, so second is reached only if the loop
    // goes on past it.
    delayed.objectsToEnable = {&first, &gone, &second};
    runtime.Destroy(gone);

    // Nine frames are 0.9 s of real time, short of the 1 s wait.
    runtime.StepFrames(9, 0.1f);
    EXPECT_FALSE(first.ActiveSelf()) << "before the wait";
    // Eleven frames leave a full second after the first one, enough for the real-time wait.
    runtime.StepFrames(2, 0.1f);
    EXPECT_EQ(first.ActiveSelf(), c.activeWhilePaused);
    EXPECT_EQ(second.ActiveSelf(), c.activeWhilePaused);

    runtime.time().SetTimeScale(1.0f);
    // Game time starts to move only now, so the scaled wait gets its whole second from these
    // frames.
    runtime.StepFrames(11, 0.1f);
    EXPECT_TRUE(first.ActiveSelf());
    EXPECT_TRUE(second.ActiveSelf()) << "a removed entity in the list is skipped";
  }
}

TEST(WaitAndEnableObject, NothingHappensWhenItsEntityGoesInactiveBeforeTheWaitEnds) {
  engine::Runtime runtime;
  engine::Entity& hidden = runtime.CreateEntity("hidden");
  hidden.SetActive(false);
  engine::Entity& host = runtime.CreateEntity("delay");
  auto& delayed = host.AddComponent<WaitAndEnableObject>();
  delayed.waitingTime = 0.5f;
  delayed.objectsToEnable = {&hidden};
  // 0.2 s of the 0.5 s: the wait is under way but not over.
  runtime.StepFrames(2, 0.1f);
  host.SetActive(false);
  runtime.StepFrames(10, 0.1f);
  EXPECT_FALSE(hidden.ActiveSelf());
}

}  // namespace
}  // namespace game
