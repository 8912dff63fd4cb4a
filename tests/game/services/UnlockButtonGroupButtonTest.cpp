/*
 * Checks how a group button unlocks its items, either one at random or all together, and when it
 * gives way to its alternative. An unlock changes the items and the store, but the group hides
 * only at its start or in UpdateMyState. The tests therefore refresh by hand after each unlock
 * whose effect on the group they look at.
 */
#include "game/services/UnlockButtonGroupButton.h"

#include <gtest/gtest.h>

#include "tests/game/services/ServicesRig.h"
#include "tests/game/services/UnlockTestScene.h"

namespace game {
namespace {

TEST(UnlockButtonGroupButton, ARandomUnlockTakesOnlyLockedItemsEachEquallyOften) {
  ServicesRig rig;
  rig.runtime.preferences().SetInt("A", 1);
  rig.runtime.preferences().SetInt("C", 1);
  UnlockRow row(rig.runtime, {"A", "B", "C"});
  for (int round = 0; round < 20; ++round) {
    // Locks B again while A and C stay unlocked, so B is the one valid choice. A pick of A or C
    // would leave B locked and fail the check.
    row.items[1]->isUnlocked = false;
    row.group->UnlockRandomButton();
    EXPECT_EQ(row.Unlocked(), (std::vector<bool>{true, true, true}));
  }

  // Four locked items: every one comes up about as often.
  std::vector<int> picked(4, 0);
  UnlockRow four(rig.runtime, {"W", "X", "Y", "Z"});
  for (int round = 0; round < 4000; ++round) {
    // Locking all four before each round keeps every pick independent of the last, and the one
    // found unlocked afterwards is the pick.
    for (UnlockableButton* item : four.items) item->isUnlocked = false;
    four.group->UnlockRandomButton();
    for (size_t i = 0; i < 4; ++i) picked[i] += four.items[i]->isUnlocked ? 1 : 0;
  }
  // 4000 rounds over 4 items give 1000 each on average, with a standard deviation of about 27. The
  // margin of 120 is more than four times that, so a fair choice very rarely fails.
  for (const int count : picked) EXPECT_NEAR(count, 1000, 120);
}

TEST(UnlockButtonGroupButton, HidesOnceEverythingIsUnlockedAndShowsItsAlternative) {
  ServicesRig rig;
  UnlockRow row(rig.runtime, {"A", "B"});
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_TRUE(row.group->entity().ActiveSelf());
  row.group->UnlockRandomButton();
  // One of the two items is still locked, so this refresh must leave the group visible.
  row.group->UpdateMyState();
  EXPECT_TRUE(row.group->entity().ActiveSelf());
  row.group->UnlockRandomButton();
  row.group->UpdateMyState();
  EXPECT_FALSE(row.group->entity().ActiveSelf());
  EXPECT_TRUE(row.alternative->ActiveSelf());
  row.group->UnlockRandomButton();  // nothing left: nothing changes
  // Each stored unlock is 1, so a sum of 2 means both are stored and the extra call changed
  // neither.
  EXPECT_EQ(rig.runtime.preferences().GetInt("A", 0) + rig.runtime.preferences().GetInt("B", 0), 2);

  // At start: hidden at once, unless told to stay; then the next refresh hides it.
  ServicesRig again;
  // Both rows below use the same keys, so each starts with everything unlocked and they differ
  // only in the flag passed to the second.
  again.runtime.preferences().SetInt("A", 1);
  again.runtime.preferences().SetInt("B", 1);
  UnlockRow done(again.runtime, {"A", "B"});
  UnlockRow stays(again.runtime, {"A", "B"}, false);
  again.runtime.Step(ServicesRig::kFrame);
  EXPECT_FALSE(done.group->entity().ActiveSelf());
  EXPECT_TRUE(stays.group->entity().ActiveSelf());
  stays.group->UpdateMyState();
  EXPECT_FALSE(stays.group->entity().ActiveSelf());
  EXPECT_TRUE(stays.alternative->ActiveSelf());

  // A group without items counts as fully unlocked and hides at its start.
  UnlockRow empty(again.runtime, {});
  again.runtime.Step(ServicesRig::kFrame);
  EXPECT_FALSE(empty.group->entity().ActiveSelf());
}

TEST(UnlockButtonGroupButton, UnlockAllUnlocksAndStoresEveryItem) {
  ServicesRig rig;
  rig.runtime.preferences().SetInt("B", 1);
  UnlockRow row(rig.runtime, {"A", "B", "C"});
  // No frame runs in this test, so the flags, the stored values and the lock entities all have to
  // change within this call.
  row.group->UnlockAllButtons();
  EXPECT_EQ(row.Unlocked(), (std::vector<bool>{true, true, true}));
  for (const char* key : {"A", "B", "C"}) EXPECT_EQ(rig.runtime.preferences().GetInt(key, 0), 1);
  for (engine::Entity* lock : row.locks) EXPECT_FALSE(lock->ActiveSelf());
}

}  // namespace
}  // namespace game
