/*
 * Tests the front that chooses between two ad sources, a video network and an ad network, with
 * house ads playing both parts. AdsFront sets up the manager and notes which result list runs,
 * while the rig moves time on so that ads load, play and can be closed. Order matters throughout:
 * a load needs about a second of run time before a showing, and the card's buttons work only after
 * part of the ad has played. The last test places an interstitial over a scene change.
 */
#include "game/services/AdsManager.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

using services::HouseAdKind;
using services::HouseAdResult;

// Owns the manager under test and three lists that write their names into ran when they are run.
// The listeners capture this, so the object has to stay where it was built for as long as the
// lists are used.
struct AdsFront {
  explicit AdsFront(ServicesRig& rig, bool preferVideoNetwork = true) : rig(rig) {
    engine::Entity& e = rig.runtime.CreateEntity("AdsManager");
    front = &e.AddComponent<AdsManager>();
    // The unit ids have to be in place before the step at the end of the constructor, because the
    // load requests made at startup carry them.
    front->interstitialID = "interstitial-unit";
    front->rewardedVideoID = "rewarded-unit";
    front->preferVideoNetwork = preferVideoNetwork;
    finished.Add([this] { ran.push_back("finished"); });
    skipped.Add([this] { ran.push_back("skipped"); });
    canceled.Add([this] { ran.push_back("canceled"); });
    rig.runtime.Step(ServicesRig::kFrame);
  }
  void ShowRewarded() { front->ShowRewardedVideoAnyNetwork(finished, skipped, canceled); }
  // An empty result means that no card is open, which lets a test compare "nothing shown" like any
  // other outcome.
  std::optional<HouseAdKind> Card() const {
    if (services::HouseAdCard* card = rig.ads->OpenCard()) return card->kind;
    return std::nullopt;
  }

  ServicesRig& rig;
  AdsManager* front = nullptr;
  engine::EventList finished, skipped, canceled;
  std::vector<std::string> ran;
};

TEST(AdsManager, AskedForAnInterstitialShowsTheFirstAdThatIsThere) {
  struct Case {
    const char* name;
    bool preferVideo;
    bool videoReady;
    bool interstitialLoaded;
    bool shown;
    std::optional<HouseAdKind> card;
  };
  const Case cases[] = {
      {"video preferred over a loaded interstitial", true, true, true, true, HouseAdKind::PlainVideo},
      {"interstitial when the video is not ready", true, false, true, true, HouseAdKind::Interstitial},
      {"interstitial first when the video is not preferred", false, true, true, true, HouseAdKind::Interstitial},
      {"video when no interstitial is loaded", false, true, false, true, HouseAdKind::PlainVideo},
      {"nothing when nothing is there", true, false, false, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServicesRig rig;
    rig.AddAds();
    // The answer is dropped on purpose: asking is what gets this placement ready by the time of
    // the showing.
    if (c.videoReady) rig.ads->IsReady("video");
    AdsFront ads(rig, c.preferVideo);
    rig.Run(1.04f);
    // Dropping the object stands in for an interstitial that is not there, while the video network
    // stays as the row set it.
    if (!c.interstitialLoaded) ads.front->interstitial.reset();
    EXPECT_EQ(ads.front->ShowInterstitial(), c.shown);
    EXPECT_EQ(ads.Card(), c.card);
    std::vector<std::string> info{"attempt to show Interstitial"};
    // The second line appears only when the preferred video is shown. The row where a video steps
    // in for a missing interstitial logs just the attempt.
    if (c.preferVideo && c.videoReady) info.push_back("Interstitial: the video network's ad was shown");
    EXPECT_EQ(rig.Lines(engine::LogLevel::Info), info);
  }
}

TEST(AdsManager, AnInterstitialServesOnceAndIsAskedForWithTheGamesKeywords) {
  ServicesRig rig;
  rig.AddAds();
  AdsFront ads(rig, false);
  rig.Run(1.04f);
  EXPECT_TRUE(ads.front->ShowInterstitial());
  EXPECT_EQ(ads.Card(), HouseAdKind::Interstitial);
  rig.Run(6.1f);
  ASSERT_TRUE(rig.ads->OpenCard()->CloseButton()->Press());
  rig.runtime.Step(ServicesRig::kFrame);
  // Right after a showing the fresh interstitial is still loading.
  EXPECT_FALSE(ads.front->ShowInterstitial());
  const std::vector<services::HouseAds::LoadRequest>& loads = rig.ads->LoadRequests();
  // Startup asks for one interstitial and one rewarded video. The third request is the replacement
  // for the interstitial that was used up, with the same unit and keywords as the first.
  ASSERT_EQ(loads.size(), 3u);
  const services::AdRequest interstitial{true, {"Game", "Games"}};
  const services::AdRequest rewarded{true,
                                     {"Game", "Games", "Kids", "Children", "Platformer", "Cute", "Singleplayer", "Apps", "Arcade",
                                      "Adventure", "Mobile", "Taxi"}};
  EXPECT_EQ(loads[0].adUnitId, "interstitial-unit");
  EXPECT_EQ(loads[0].request, interstitial);
  EXPECT_EQ(loads[1].adUnitId, "rewarded-unit");
  EXPECT_EQ(loads[1].request, rewarded);
  EXPECT_EQ(loads[2].adUnitId, "interstitial-unit");
  EXPECT_EQ(loads[2].request, interstitial);
}

TEST(AdsManager, ARewardedVideoFromTheVideoNetworkRunsTheListOfItsResult) {
  struct Case {
    HouseAdResult setting;
    std::vector<std::string> ran;
  };
  const Case cases[] = {
      {HouseAdResult::Finished, {"finished"}},
      {HouseAdResult::Skipped, {"skipped"}},
      {HouseAdResult::Failed, {"canceled"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.setting));
    ServicesRig rig;
    // The setting fixes how the house video ends, so each row can force one result. A failed video
    // runs the canceled list.
    rig.AddAds(ServicesRig::QuickAds(c.setting));
    rig.ads->IsReady("rewardedVideo");
    AdsFront ads(rig);
    rig.Run(1.04f);
    EXPECT_TRUE(ads.front->CanShowRewardedVideoNetworkAds());
    ads.ShowRewarded();
    rig.Run(6.2f);
    EXPECT_EQ(ads.ran, c.ran);
    // The lists stay: a second result runs its list again.
    ads.front->HandleShowResult(services::ShowResult::Failed);
    EXPECT_EQ(ads.ran.back(), "canceled");
  }
}

TEST(AdsManager, TheAdNetworksRewardedVideoRewardsEachWatchedVideoOnce) {
  ServicesRig rig;
  rig.AddAds();
  AdsFront ads(rig, false);
  rig.Run(1.04f);
  EXPECT_TRUE(ads.front->CanShowRewardedAdNetworkAds());
  EXPECT_FALSE(ads.front->CanShowRewardedVideoNetworkAds());
  for (int round = 0; round < 2; ++round) {
    // Each round shows, watches to the end and closes one video. Afterwards nothing is ready until
    // LoadNewRewardedVideo is called and the load has had its second, so a missing reload would
    // fail the next round's card check.
    ads.ShowRewarded();
    ASSERT_EQ(ads.Card(), HouseAdKind::RewardedVideo);
    rig.Run(6.1f);
    ASSERT_TRUE(rig.ads->OpenCard()->CloseButton()->Press());
    rig.runtime.Step(ServicesRig::kFrame);
    EXPECT_FALSE(ads.front->CanShowRewardedAdNetworkAds());
    ads.front->LoadNewRewardedVideo();
    rig.Run(1.04f);
  }
  EXPECT_EQ(ads.ran, (std::vector<std::string>{"finished", "finished"}));
  // A skipped video rewards nothing and this network runs no other list.
  ads.ShowRewarded();
  // The skip button is pressed after 3.1 s, well before the 6.1 s that the rounds above wait for a
  // finished video.
  rig.Run(3.1f);
  ASSERT_TRUE(rig.ads->OpenCard()->SkipButton()->Press());
  rig.runtime.Step(ServicesRig::kFrame);
  EXPECT_EQ(ads.ran.size(), 2u);
}

TEST(AdsManager, WithoutAdNetworksNothingIsShown) {
  ServicesRig rig;
  // No ads service is added to the rig, so both ad objects stay null. The rewarded call must then
  // return quietly, without running even the canceled list.
  AdsFront ads(rig);
  EXPECT_EQ(ads.front->interstitial, nullptr);
  EXPECT_EQ(ads.front->rewardBasedVideo, nullptr);
  EXPECT_FALSE(ads.front->ShowInterstitial());
  ads.ShowRewarded();
  rig.Run(1.0f);
  EXPECT_TRUE(ads.ran.empty());
}

// The end of an online game as the online level runs it: the player's
// last life is gone, an interstitial is asked for 2 s later, and the menu
// loads 9 s after the end. The game does not wait for the ad.
class OnlineGameOver : public engine::Component {
 public:
  bool shown = false;
  void Start() override { StartRoutine(Run()); }
  engine::Routine Run() {
    co_await engine::WaitSeconds(2.0f);
    // The result is kept in a field because the test reads it from outside while this routine is
    // still waiting.
    if (AdsManager* ads = AdsManager::Instance.get()) shown = ads->ShowInterstitial();
    co_await engine::WaitSeconds(7.0f);
    runtime().LoadScene("Menu");
  }
};

TEST(AdsManager, TheOnlineGameOverInterstitialShowsOverTheLevelAndStaysUntilClosed) {
  ServicesRig rig;
  services::HouseAdSettings settings = ServicesRig::QuickAds();
  // Twelve seconds outlast the 7 s between the showing and the menu, so the ad is still open when
  // the scene changes.
  settings.videoSeconds = 12.0f;
  rig.AddAds(settings);
  AdsFront ads(rig, false);
  rig.runtime.LoadSceneNow("Level");
  OnlineGameOver& end = rig.runtime.CreateEntity("EndscorePanel").AddComponent<OnlineGameOver>();
  // The menu load can destroy the component, so this reference is checked before the plain one is
  // read.
  engine::Ref<OnlineGameOver> endRef = end;
  rig.Run(1.98f);
  EXPECT_EQ(ads.Card(), std::nullopt);
  // The clock goes from 1.98 s to 2.02 s, just across the moment the interstitial is asked for.
  rig.Run(0.04f);
  ASSERT_TRUE(endRef);
  EXPECT_TRUE(end.shown);
  EXPECT_EQ(ads.Card(), HouseAdKind::Interstitial);
  // At about 9.1 s the menu has loaded. Both the open card and the manager have to survive that
  // change of scene.
  rig.Run(7.1f);
  EXPECT_EQ(rig.runtime.ActiveSceneName(), "Menu");
  EXPECT_EQ(ads.Card(), HouseAdKind::Interstitial);
  EXPECT_EQ(AdsManager::Instance.get(), ads.front);
  rig.Run(3.0f);
  ASSERT_FALSE(rig.ads->OpenCard()->CloseButton()->Press());  // 12 s have not passed yet
  // The ad opened at about 2 s. The refused press came roughly 10.1 s into it, and this wait
  // brings it to 12.1 s, past its full length.
  rig.Run(2.0f);
  ASSERT_TRUE(rig.ads->OpenCard()->CloseButton()->Press());
  EXPECT_EQ(ads.Card(), std::nullopt);
}

}  // namespace
}  // namespace game
