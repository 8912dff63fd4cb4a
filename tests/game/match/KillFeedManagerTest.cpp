/*
 * Checks which of three slots the manager picks for each catch, how game time affects the choice
 * and what happens when a slot is gone. The animators of a Feed have no states that would clear
 * the flag, so isOpen stays set until ShowAndFindSlot reads and resets it. Slots are taken in
 * turn, 0, 1, 2 and 0 again, but a catch goes back to slot 0 when that slot has rested long enough
 * in game time.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/MatchTestScene.h"
#include "engine/animation/Animator.h"
#include "game/match/KillFeedDisplay.h"
#include "game/match/KillFeedManager.h"

namespace game {
namespace {

// A feed with three slots whose controllers record the opening flag.
struct Feed {
  explicit Feed(engine::Runtime& runtime) {
    engine::Runtime::CreationBatch batch(runtime);
    manager = &runtime.CreateEntity("kill feed").AddComponent<KillFeedManager>();
    for (int slot = 0; slot < 3; ++slot) {
      engine::Entity& entity = runtime.CreateEntity("kill feed slot");
      animators.push_back(&entity.AddComponent<engine::Animator>());
      manager->feedDisplays.emplace_back(entity.AddComponent<KillFeedDisplay>());
    }
  }

  // Shows a catch and answers the slot that opened, or -1.
  int ShowAndFindSlot() {
    manager->ShowKillFeed(0, 1);
    int opened = -1;
    for (size_t slot = 0; slot < animators.size(); ++slot) {
      // The flag is reset on each slot, so the next call sees its own catch alone. If several had
      // opened, the highest index would be answered.
      if (animators[slot]->GetBool("isOpen")) opened = static_cast<int>(slot);
      animators[slot]->SetBool("isOpen", false);
    }
    return opened;
  }

  KillFeedManager* manager = nullptr;
  std::vector<engine::Animator*> animators;
};

void StepTo(MatchTestScene& scene, double gameSeconds) {
  // Rounding matters because the quotient is rarely exact: half a second at 0.1 s a frame may come
  // out just under 5, and a plain cast would then run only 4 frames.
  const double aheadSeconds = gameSeconds - scene.runtime.time().GameTime();
  scene.Frames(static_cast<int>(std::lround(aheadSeconds / MatchTestScene::kFrameSeconds)));
}

TEST(KillFeedManager, BurstFillsSlotsInTurnAndALateCatchStartsAtSlotZero) {
  MatchTestScene scene;
  Feed feed(scene.runtime);
  scene.Frames(20);  // the feed is 2 s old
  const double origin = scene.runtime.time().GameTime();
  struct Catch {
    double atSeconds;
    int slot;
  };
  // The catch at 1.2 s reaches slot 0 by turn, after slot 2. The one at 3.0 s comes 1.8 s later
  // and gets slot 0 again, where the turn alone would give slot 1.
  const Catch catches[] = {{0.0, 0}, {0.5, 1}, {1.0, 2}, {1.2, 0}, {3.0, 0}};
  for (const Catch& c : catches) {
    StepTo(scene, origin + c.atSeconds);
    EXPECT_EQ(feed.ShowAndFindSlot(), c.slot) << "catch at " << c.atSeconds << " s";
    EXPECT_EQ(feed.manager->lastIndex, c.slot);
  }
}

TEST(KillFeedManager, CatchesInTheFeedsFirstSecondsStartAtSlotOne) {
  MatchTestScene scene;
  Feed feed(scene.runtime);
  scene.Frames(5);
  // Half a second is too short a rest for the return to slot 0, so the first catch takes slot 1.
  EXPECT_EQ(feed.ShowAndFindSlot(), 1);
  EXPECT_EQ(feed.ShowAndFindSlot(), 2);
  EXPECT_EQ(feed.ShowAndFindSlot(), 0);
  EXPECT_EQ(feed.manager->timeSinceLastKillIndexZero, 0.0f);
  EXPECT_EQ(feed.ShowAndFindSlot(), 1) << "slot 0 was used just now";
}

TEST(KillFeedManager, TimerStandsStillWhileTheGameIsFrozen) {
  MatchTestScene scene;
  Feed feed(scene.runtime);
  scene.runtime.time().SetTimeScale(0.0f);
  scene.Frames(30);  // three real seconds
  EXPECT_EQ(feed.ShowAndFindSlot(), 1);
  scene.runtime.time().SetTimeScale(1.0f);
  // The frozen seconds did not count, but these 1.6 s do. Slot 1 was used last, so answer 0
  // instead of 2 shows that the timer is running again.
  scene.Frames(16);
  EXPECT_EQ(feed.ShowAndFindSlot(), 0);
}

TEST(KillFeedManager, MissingSlotsShowNothing) {
  MatchTestScene scene;
  Feed feed(scene.runtime);
  scene.runtime.Destroy(feed.manager->feedDisplays[0]->entity());
  // The manager's list keeps its entry for the destroyed slot, but this list moves down by one:
  // animators[0] now belongs to slot 1 and animators[1] to slot 2.
  feed.animators.erase(feed.animators.begin());  // freed with its entity
  feed.manager->feedDisplays.resize(2);           // a scene short of slot 2
  scene.Frames(20);

  feed.manager->ShowKillFeed(0, 1);  // slot 0, removed
  // The index moves on even when the chosen slot cannot show anything, so the next catch goes to
  // slot 1.
  EXPECT_EQ(feed.manager->lastIndex, 0);
  EXPECT_FALSE(feed.animators[0]->GetBool("isOpen"));
  feed.manager->ShowKillFeed(0, 1);  // slot 1
  EXPECT_TRUE(feed.animators[0]->GetBool("isOpen"));
  feed.manager->ShowKillFeed(0, 1);  // slot 2, not in the scene
  EXPECT_EQ(feed.manager->lastIndex, 2);
  EXPECT_FALSE(feed.animators[1]->GetBool("isOpen"));
}

}  // namespace
}  // namespace game
