/*
 * Runs rewarded videos through the VideoAdsManager front against the rig's ad provider and notes
 * which of three callback lists ran. A placement becomes ready only some time after it was first
 * asked about, so the tests ask, run the rig, show the video and run on until the result is in.
 * Further tests cover results that come late, a second front in the same runtime and a runtime
 * without ads.
 */
#include "game/services/VideoAdsManager.h"

#include <gtest/gtest.h>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

using services::HouseAdResult;

// The front, and the three lists of a rewarded video that note what ran.
struct VideoFront {
  explicit VideoFront(ServicesRig& rig) : rig(rig) {
    front = &rig.runtime.CreateEntity("VideoAdsManager").AddComponent<VideoAdsManager>();
    // The callbacks capture this, so a VideoFront has to stay where it was built; the lists of a
    // copy would still write into the first one's ran.
    reward.Add([this] { ran.push_back("reward"); });
    skipped.Add([this] { ran.push_back("skipped"); });
    failed.Add([this] { ran.push_back("failed"); });
    rig.runtime.Step(ServicesRig::kFrame);
  }
  void Show() { front->ShowRewardedVideo(reward, skipped, failed); }

  ServicesRig& rig;
  VideoAdsManager* front = nullptr;
  engine::EventList reward, skipped, failed;
  std::vector<std::string> ran;
};

TEST(VideoAdsManager, RunsTheListOfTheResultTheAdProviderGives) {
  struct Case {
    const char* name;
    HouseAdResult setting;
    float fillRate;
    std::vector<std::string> ran;
    std::vector<std::string> info;
    std::vector<std::string> errors;
  };
  const Case cases[] = {
      {"finished", HouseAdResult::Finished, 1.0f, {"reward"}, {"The ad was successfully shown."}, {}},
      {"skipped", HouseAdResult::Skipped, 1.0f, {"skipped"}, {"The ad was skipped before reaching the end."}, {}},
      {"failed", HouseAdResult::Failed, 1.0f, {"failed"}, {}, {"The ad failed to be shown."}},
      {"never ready", HouseAdResult::Finished, 0.0f, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServicesRig rig;
    services::HouseAdSettings settings = ServicesRig::QuickAds(c.setting);
    settings.fillRate = c.fillRate;
    rig.AddAds(settings);
    VideoFront video(rig);
    // False in each case, even at full fill rate: this question is what sets the load going, and
    // the 1.04 s after it let the load finish.
    EXPECT_FALSE(video.front->RewardedVideoIsReady());
    rig.Run(1.04f);
    EXPECT_EQ(video.front->RewardedVideoIsReady(), c.fillRate > 0.0f);
    video.Show();
    rig.Run(7.0f);
    EXPECT_EQ(video.ran, c.ran);
    EXPECT_EQ(rig.Lines(engine::LogLevel::Info), c.info);
    EXPECT_EQ(rig.Lines(engine::LogLevel::Error), c.errors);
    // The front holds no callbacks once the result is handled, nor when the video was never ready.
    EXPECT_TRUE(video.front->eventsOnVideoCompleted.Empty());
    EXPECT_TRUE(video.front->eventsOnVideoSkipped.Empty());
    EXPECT_TRUE(video.front->eventsOnVideoFailed.Empty());
  }
}

TEST(VideoAdsManager, ALateSecondResultRunsNothing) {
  ServicesRig rig;
  rig.AddAds();
  VideoFront video(rig);
  video.front->RewardedVideoIsReady();  // the first question starts the placement's load
  rig.Run(1.04f);
  video.Show();
  rig.Run(6.1f);
  ASSERT_NE(rig.ads->OpenCard(), nullptr);
  ASSERT_TRUE(rig.ads->OpenCard()->CloseButton()->Press());
  rig.runtime.Step(ServicesRig::kFrame);
  // The closed card has already given its result. These two still go through the handler, and the
  // Finished one logs its line a second time, but no list is left to run, so ran keeps its single
  // entry.
  video.front->HandleShowResult(services::ShowResult::Finished);
  video.front->HandleShowResult(services::ShowResult::Failed);
  EXPECT_EQ(video.ran, std::vector<std::string>{"reward"});
  EXPECT_EQ(rig.runtime.log().CountCaptured("The ad was successfully shown."), 2u);
}

TEST(VideoAdsManager, TheFirstFrontLivesOnAndALaterCopyRemovesItself) {
  ServicesRig rig;
  rig.AddAds();
  VideoFront video(rig);
  EXPECT_EQ(VideoAdsManager::Instance.get(), video.front);
  engine::Entity& copy = rig.runtime.CreateEntity("VideoAdsManager");
  copy.AddComponent<VideoAdsManager>();
  // The reference turns false when its entity is destroyed, so the copy can be checked after it is
  // gone.
  engine::Ref<engine::Entity> copyRef = copy;
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_FALSE(copyRef);
  rig.runtime.LoadSceneNow("Level");
  EXPECT_EQ(VideoAdsManager::Instance.get(), video.front);
  EXPECT_TRUE(video.front->IsAlive());

  // Without an ad network nothing is ever ready.
  ServicesRig bare;
  VideoFront none(bare);
  EXPECT_FALSE(none.front->RewardedVideoIsReady());
  EXPECT_FALSE(none.front->NormalVideoIsReady());
  none.Show();
  bare.Run(1.0f);
  EXPECT_TRUE(none.ran.empty());
}

}  // namespace
}  // namespace game
