/*
 * Checks the way from choosing a group to a refreshed menu. SetMeAsCurrentButtonGroup stores the
 * group in a static reference, a watched video makes UnlockHelper unlock one item in it, and a
 * refresh follows 0.2 s later. The refresh reads the store again for the items and lets completed
 * groups hide. The times used rest on the rig's quick ads: 1 s to load, 6 s to play, skippable
 * after 3 s.
 */
#include "game/services/UnlockHelper.h"

#include <gtest/gtest.h>

#include "game/services/RewardedVideoButton.h"
#include "game/services/VideoAdsManager.h"
#include "tests/game/services/ServicesRig.h"
#include "tests/game/services/UnlockTestScene.h"

namespace game {
namespace {

// The menu's way to an unlock: press a group, then the rewarded-video
// button whose completed list unlocks one item and refreshes everything.
struct UnlockMenu {
  // Two groups are built so that a test can see that the group not chosen stays untouched.
  explicit UnlockMenu(ServicesRig& rig) : arenas(rig.runtime, {"Arena_Mill", "Arena_Lifts"}), colours(rig.runtime, {"Preset_Neon"}) {
    rig.runtime.CreateEntity("VideoAdsManager").AddComponent<VideoAdsManager>();
    helper = &rig.runtime.CreateEntity("UnlockHelper").AddComponent<UnlockHelper>();
    engine::Entity& e = rig.runtime.CreateEntity("WatchVideoButton");
    videoButton = &e.AddComponent<engine::Button>();
    RewardedVideoButton& video = e.AddComponent<RewardedVideoButton>();
    // The listeners hold a checked reference instead of a plain pointer, so they do nothing once
    // the helper is gone.
    engine::Ref<UnlockHelper> h = helper;
    video.videoCompletedEvents.Add([h] {
      if (h) h->UnlockOneItemOnCurrentButtonGroup();
    });
    video.videoCompletedEvents.Add([h] {
      if (h) h->UpdateAllUnlockableButtons();
    });
    rig.runtime.Step(ServicesRig::kFrame);
  }

  UnlockRow arenas;
  UnlockRow colours;
  UnlockHelper* helper = nullptr;
  engine::Button* videoButton = nullptr;
};

TEST(UnlockHelper, AWatchedVideoUnlocksInTheChosenGroupAndRefreshesAFifthOfASecondLater) {
  ServicesRig rig;
  rig.AddAds();
  UnlockMenu menu(rig);
  rig.Run(1.04f);
  // The group has to be chosen before the reward runs, as the reward itself carries no group.
  menu.colours.group->SetMeAsCurrentButtonGroup();
  ASSERT_TRUE(menu.videoButton->Press());
  rig.Run(6.1f);
  ASSERT_TRUE(rig.ads->OpenCard()->CloseButton()->Press());
  rig.runtime.Step(ServicesRig::kFrame);  // the reward runs
  EXPECT_EQ(menu.colours.Unlocked(), std::vector<bool>{true});
  EXPECT_EQ(menu.arenas.Unlocked(), (std::vector<bool>{false, false}));
  EXPECT_EQ(rig.runtime.preferences().GetInt("Preset_Neon", 0), 1);
  // The group hides itself only at the refresh.
  EXPECT_TRUE(menu.colours.group->entity().ActiveSelf());
  // Eight frames, 0.16 s after the reward, are still too early for the refresh. The three further
  // frames below make 0.22 s and pass it.
  rig.Run(0.16f);
  EXPECT_TRUE(menu.colours.group->entity().ActiveSelf());
  rig.Run(0.06f);
  EXPECT_FALSE(menu.colours.group->entity().ActiveSelf());
  EXPECT_TRUE(menu.colours.alternative->ActiveSelf());
  // Both arenas are still locked, so the same refresh must leave their group visible.
  EXPECT_TRUE(menu.arenas.group->entity().ActiveSelf());
}

TEST(UnlockHelper, TheRefreshReadsTheStoreForEveryItemHiddenOrNot) {
  ServicesRig rig;
  UnlockMenu menu(rig);
  menu.arenas.items[1]->entity().SetActive(false);  // on a panel that is closed now
  // The items were created locked and the store is changed behind their backs, so their flags can
  // only follow through the refresh.
  rig.runtime.preferences().SetInt("Arena_Mill", 1);
  rig.runtime.preferences().SetInt("Arena_Lifts", 1);
  menu.helper->UpdateAllUnlockableButtons();
  // Twelve frames, 0.24 s, pass the delay of 0.2 s.
  rig.Run(0.24f);
  EXPECT_EQ(menu.arenas.Unlocked(), (std::vector<bool>{true, true}));
  EXPECT_FALSE(menu.arenas.group->entity().ActiveSelf());
}

TEST(UnlockHelper, NoGroupOrNoWatchedVideoChangesNothing) {
  ServicesRig rig;
  rig.AddAds();
  UnlockMenu menu(rig);
  // The current group is static and outlives a single test, so it is cleared here to be sure that
  // none is chosen.
  UnlockButtonGroupButton::currentUnlockButtonGroup.Reset();
  menu.helper->UnlockOneItemOnCurrentButtonGroup();
  menu.helper->UnlockAllItemsOnCurrentButtonGroup();
  EXPECT_EQ(menu.arenas.Unlocked(), (std::vector<bool>{false, false}));

  rig.Run(1.04f);
  menu.arenas.group->SetMeAsCurrentButtonGroup();
  ASSERT_TRUE(menu.videoButton->Press());
  // Just past the 3 s after which the card may be skipped, and well before the video ends. A
  // skipped video must give no reward.
  rig.Run(3.1f);
  ASSERT_TRUE(rig.ads->OpenCard()->SkipButton()->Press());
  // One second is long enough to cover a late reward and the delayed refresh as well.
  rig.Run(1.0f);
  EXPECT_EQ(menu.arenas.Unlocked(), (std::vector<bool>{false, false}));

  // The group chosen before the skipped video is still current, so the call that did nothing
  // without a group now unlocks both items.
  menu.helper->UnlockAllItemsOnCurrentButtonGroup();
  EXPECT_EQ(menu.arenas.Unlocked(), (std::vector<bool>{true, true}));
}

}  // namespace
}  // namespace game
