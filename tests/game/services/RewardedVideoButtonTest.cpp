/*
 * Checks that RewardedVideoButton follows the state of its ad placement and runs its event list
 * after a watched video. The button asks about readiness every frame and shows the answer in its
 * interactable flag, the symbol's alpha and the label. The rig's quick ads load in 1 s and play
 * for 6 s, so the run times below are chosen to end just before or after those moments.
 */
#include "game/services/RewardedVideoButton.h"

#include <gtest/gtest.h>

#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/services/VideoAdsManager.h"
#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

// A button with all its optional parts and a count of the rewards given. The constructor steps one
// frame, in which the button first asks for its video and so starts the load.
struct VideoButton {
  explicit VideoButton(ServicesRig& rig, bool rewarded = true) {
    rig.runtime.CreateEntity("VideoAdsManager").AddComponent<VideoAdsManager>();
    engine::Entity& e = rig.runtime.CreateEntity("RewardedVideoButton");
    symbol = &e.AddComponent<engine::Image>();
    symbol->color = {0.2f, 0.4f, 0.6f, 1.0f};
    button = &e.AddComponent<engine::Button>();
    label = &rig.runtime.CreateEntity("Label").AddComponent<engine::TextLabel>();
    control = &e.AddComponent<RewardedVideoButton>();
    control->optionalImageSymbol = symbol;
    control->optionalVideoReadyTextLabel = label;
    control->availableText = "Watch a video to unlock an arena";
    control->isRewardedButton = rewarded;
    // The listener keeps the address of this object, so a VideoButton must not be copied or moved
    // while the event can still run.
    control->videoCompletedEvents.Add([this] { ++rewards; });
    rig.runtime.Step(ServicesRig::kFrame);
  }
  void ExpectReady(bool ready) const {
    EXPECT_EQ(button->interactable, ready);
    // The colour channels have to stay as they were set; just the alpha drops to 0.5 while no
    // video is ready.
    EXPECT_EQ(symbol->color, (engine::Color{0.2f, 0.4f, 0.6f, ready ? 1.0f : 0.5f}));
    EXPECT_EQ(label->text, ready ? "Watch a video to unlock an arena" : "Video currently not available");
  }

  engine::Image* symbol = nullptr;
  engine::Button* button = nullptr;
  engine::TextLabel* label = nullptr;
  RewardedVideoButton* control = nullptr;
  int rewards = 0;
};

TEST(RewardedVideoButton, ShowsEveryFrameWhetherAVideoIsReadyAndRewardsAWatchedOne) {
  ServicesRig rig;
  rig.AddAds();
  VideoButton video(rig);
  video.ExpectReady(false);
  EXPECT_FALSE(video.button->Press());
  rig.Run(1.04f);
  video.ExpectReady(true);
  EXPECT_TRUE(video.button->Press());
  rig.runtime.Step(ServicesRig::kFrame);
  video.ExpectReady(false);  // the card is up: nothing else is ready
  // The 305 frames pass the end of the 6 s video, so the card can be closed. The reward is checked
  // one frame after that press.
  rig.Run(6.1f);
  ASSERT_TRUE(rig.ads->OpenCard()->CloseButton()->Press());
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_EQ(video.rewards, 1);
  video.ExpectReady(false);
  // After a card the placement has to load again, which takes another second.
  rig.Run(1.04f);
  video.ExpectReady(true);
}

TEST(RewardedVideoButton, AReplacedRewardIsTheOneThatRuns) {
  ServicesRig rig;
  // With this result the reward arrives without a press on the card.
  rig.AddAds(ServicesRig::QuickAds(services::HouseAdResult::Finished));
  VideoButton video(rig);
  int other = 0;
  engine::EventList otherReward;
  otherReward.Add([&] { ++other; });
  // The new list replaces the old one as a whole, so the counter added by VideoButton stays at 0.
  video.control->SetNewVideoRewardEvent(otherReward);
  rig.Run(1.04f);
  video.control->PlayVideo();
  rig.Run(6.2f);
  EXPECT_EQ(video.rewards, 0);
  EXPECT_EQ(other, 1);
}

TEST(RewardedVideoButton, APlainButtonFollowsThePlainPlacementAndShowsNothing) {
  ServicesRig rig;
  rig.AddAds();
  // Asking starts the rewarded load at 0 s, while the plain one starts at about 0.5 s. At 1.12 s
  // the rewarded placement is ready and the plain one is not, which shows which of them the button
  // follows; at 1.62 s both are.
  rig.ads->IsReady("rewardedVideo");
  rig.Run(0.5f);
  VideoButton video(rig, false);  // the plain placement loads from the button's first question on
  rig.Run(0.6f);
  EXPECT_TRUE(rig.ads->IsReady("rewardedVideo"));
  video.ExpectReady(false);
  rig.Run(0.5f);
  video.ExpectReady(true);
  video.control->PlayVideo();
  EXPECT_EQ(rig.ads->OpenCard(), nullptr);
  EXPECT_EQ(rig.ads->CardsShown(), 0);
}

}  // namespace
}  // namespace game
