/*
 * Drives HouseAds, an ad network that shows its own cards inside the game, by stepping an engine
 * runtime by hand. Asking whether a placement is ready starts its load; once loaded, Show opens a
 * card, and its result reaches the callback at the start of the frame after the card closes.
 * Interstitials and rewarded videos use the same cards but are loaded by an explicit request. Most
 * tests follow that order: ask or load, run past the load time, show, close, then step once more
 * before reading results.
 */
#include "services/ads/HouseAds.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "engine/render/View.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

namespace services {
namespace {

// Fifty frames a second. Waits in the tests go a frame or more past a limit, or stop short of it,
// so that rounding in the summed time does not matter.
constexpr float kFrame = 0.02f;

// Short, distinct times that the waits below are built on: a load takes 1 s, a retry waits 2 s, a
// video lasts 6 s and may be skipped after 3 s. With Player the card waits for its buttons; the
// other results need no press.
HouseAdSettings QuickAds(HouseAdResult result = HouseAdResult::Player) {
  HouseAdSettings settings;
  settings.loadSeconds = 1.0f;
  settings.retrySeconds = 2.0f;
  settings.videoSeconds = 6.0f;
  settings.skipAfterSeconds = 3.0f;
  settings.result = result;
  return settings;
}

// A runtime with two empty scenes and the ad service, plus the results in the order they arrive.
// The callback captures this, so a rig must stay where it was built.
struct AdsRig {
  explicit AdsRig(HouseAdSettings settings = QuickAds()) {
    runtime.RegisterScene("Menu", [](engine::Runtime&) {});
    runtime.RegisterScene("Other", [](engine::Runtime&) {});
    runtime.LoadSceneNow("Menu");
    auto owned = std::make_unique<HouseAds>(runtime, settings, 7);
    // Taken before the move below, which leaves owned empty.
    ads = owned.get();
    runtime.AddService(std::move(owned));
  }
  // Steps whole frames for about this many seconds.
  void Run(float seconds) { runtime.StepFrames(static_cast<int>(seconds / kFrame + 0.5f), kFrame); }
  void Show(const std::string& placement) {
    ads->Show(placement, [this](ShowResult r) { results.push_back(r); });
  }

  engine::Runtime runtime;
  HouseAds* ads = nullptr;  // owned by the runtime
  std::vector<ShowResult> results;
};

TEST(HouseAds, APlacementIsReadyOnceItsLoadTimeHasPassed) {
  AdsRig rig;
  // The service can be found under both of its interfaces.
  EXPECT_EQ(rig.runtime.FindService<VideoAdNetwork>(), rig.ads);
  EXPECT_EQ(rig.runtime.FindService<AdNetwork>(), rig.ads);
  EXPECT_FALSE(rig.ads->IsReady("rewardedVideo"));  // asking starts its load
  // 48 frames, just short of the 1 s load; the three frames after it bring the total to 1.02 s.
  rig.Run(0.96f);
  EXPECT_FALSE(rig.ads->IsReady("rewardedVideo"));
  rig.Run(0.06f);
  EXPECT_TRUE(rig.ads->IsReady("rewardedVideo"));
  EXPECT_FALSE(rig.ads->IsReady("video"));  // each placement loads on its own
}

TEST(HouseAds, AFillRateOfNothingIsNeverReadyAndAPartOneIsReadyAfterRetries) {
  HouseAdSettings never = QuickAds();
  never.fillRate = 0.0f;
  AdsRig empty(never);
  // The answer does not matter here; the call starts the first load.
  empty.ads->IsReady("video");
  empty.Run(60.0f);
  EXPECT_FALSE(empty.ads->IsReady("video"));

  HouseAdSettings some = QuickAds();
  some.fillRate = 0.3f;
  AdsRig rig(some);
  rig.ads->IsReady("video");
  // Loads end at 1 s, then every 3 s (2 s retry, 1 s load) until one fills.
  float readyAt = -1.0f;
  // Gives up after 5000 frames, which is 100 s. Asking on each frame catches the first one at
  // which the placement is ready.
  for (int frame = 1; frame <= 100 * 50 && readyAt < 0.0f; ++frame) {
    rig.runtime.Step(kFrame);
    if (rig.ads->IsReady("video")) readyAt = static_cast<float>(rig.runtime.time().RealTime());
  }
  ASSERT_GT(readyAt, 0.0f);
  // Loads end at 1, 4, 7 s and so on. Ready at 7.02 gives fmod(6.03, 3) = 0.03, within the limit.
  // The added 0.01 keeps a time just under the mark, such as 6.999, from wrapping to almost 3.
  const float sinceFirstEnd = std::fmod(readyAt - 1.0f + 0.01f, 3.0f);
  EXPECT_LT(sinceFirstEnd, 0.05f) << readyAt;
}

TEST(HouseAds, ACardWatchedToTheEndIsFinishedAndASkippedOneIsSkipped) {
  for (const bool watch : {true, false}) {
    SCOPED_TRACE(watch ? "watched" : "skipped");
    AdsRig rig;
    rig.ads->IsReady("rewardedVideo");
    rig.Run(1.04f);
    rig.Show("rewardedVideo");
    HouseAdCard* card = rig.ads->OpenCard();
    ASSERT_NE(card, nullptr);
    // Opening the card uses up the load.
    EXPECT_FALSE(rig.ads->IsReady("rewardedVideo"));
    rig.Run(0.5f);
    // The countdown rounds up: after 0.5 s there are 5.5 s left, shown as 6. After 3.1 s the 2.9 s
    // left show as 3.
    EXPECT_EQ(card->CountdownLabel()->text, "Reward in 6");
    EXPECT_FALSE(card->SkipButton()->Press());  // hidden until skipping is allowed
    EXPECT_FALSE(card->CloseButton()->Press());
    rig.Run(2.6f);
    EXPECT_EQ(card->CountdownLabel()->text, "Reward in 3");
    if (watch) {
      rig.Run(3.0f);
      EXPECT_EQ(card->CountdownLabel()->text, "Reward earned!");
      // Once the video has ended the skip button no longer works, and the close button takes over.
      EXPECT_FALSE(card->SkipButton()->Press());
      EXPECT_TRUE(card->CloseButton()->Press());
    } else {
      EXPECT_TRUE(card->SkipButton()->Press());
    }
    EXPECT_EQ(rig.ads->OpenCard(), nullptr);
    EXPECT_TRUE(rig.results.empty());  // results come at the next frame's start
    rig.runtime.Step(kFrame);
    EXPECT_EQ(rig.results, std::vector<ShowResult>{watch ? ShowResult::Finished : ShowResult::Skipped});
    // The placement loads again.
    rig.Run(0.9f);
    // 0.92 s after the close, short of the 1 s load; the next run passes it. Nothing asked for the
    // placement since the close, so the new load started by itself.
    EXPECT_FALSE(rig.ads->IsReady("rewardedVideo"));
    rig.Run(0.2f);
    EXPECT_TRUE(rig.ads->IsReady("rewardedVideo"));
    EXPECT_EQ(rig.ads->CardsShown(), 1);
  }
}

TEST(HouseAds, ItsSettingsMakeACardFinishSkipOrFailByItself) {
  struct Case {
    HouseAdResult setting;
    // Empty when no card opens at all.
    std::optional<float> closesAfterSeconds;
    ShowResult result;
  };
  const Case cases[] = {
      {HouseAdResult::Finished, 6.0f, ShowResult::Finished},
      {HouseAdResult::Skipped, 3.0f, ShowResult::Skipped},
      {HouseAdResult::Failed, std::nullopt, ShowResult::Failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.setting));
    AdsRig rig(QuickAds(c.setting));
    rig.ads->IsReady("video");
    rig.Run(1.04f);
    ASSERT_TRUE(rig.ads->IsReady("video"));
    rig.Show("video");
    if (c.closesAfterSeconds) {
      ASSERT_NE(rig.ads->OpenCard(), nullptr);
      EXPECT_EQ(rig.ads->OpenCard()->kind, HouseAdKind::PlainVideo);
      // Stops 0.1 s early to show the card still up. The 0.14 s that follow cover both the closing
      // and the frame that delivers the result.
      rig.Run(*c.closesAfterSeconds - 0.1f);
      EXPECT_NE(rig.ads->OpenCard(), nullptr);
      EXPECT_TRUE(rig.results.empty());
      rig.Run(0.14f);
    } else {
      EXPECT_EQ(rig.ads->OpenCard(), nullptr);
      rig.runtime.Step(kFrame);
    }
    EXPECT_EQ(rig.ads->OpenCard(), nullptr);
    EXPECT_EQ(rig.results, std::vector<ShowResult>{c.result});
  }
}

TEST(HouseAds, AShowThatCannotHappenFails) {
  AdsRig rig;
  rig.Show("rewardedVideo");  // not loaded yet
  rig.runtime.Step(kFrame);
  EXPECT_EQ(rig.results, std::vector<ShowResult>{ShowResult::Failed});
  // The refused Show has already started the load: nothing asks for "rewardedVideo" with IsReady,
  // yet its card opens below.
  rig.Run(1.04f);
  rig.ads->IsReady("video");
  rig.Run(1.04f);
  rig.Show("rewardedVideo");
  ASSERT_NE(rig.ads->OpenCard(), nullptr);
  // This placement has had time to load, so the open card is what stands in the way.
  rig.Show("video");  // one card at a time
  rig.runtime.Step(kFrame);
  EXPECT_EQ(rig.results, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Failed}));
  EXPECT_EQ(rig.ads->CardsShown(), 1);

  // A card taken away by anything but its buttons reports failed.
  rig.runtime.Destroy(rig.ads->OpenCard()->entity());
  rig.runtime.Step(kFrame);
  EXPECT_EQ(rig.results.back(), ShowResult::Failed);
  EXPECT_EQ(rig.results.size(), 3u);
}

TEST(HouseAds, TheCardRunsInRealTimeAndOutlivesASceneLoad) {
  AdsRig rig;
  rig.ads->IsReady("rewardedVideo");
  rig.Run(1.04f);
  rig.Show("rewardedVideo");
  // With game time stopped, the 3.1 s of frames still carry the card past its 3 s skip limit.
  rig.runtime.time().SetTimeScale(0.0f);
  rig.runtime.LoadScene("Other");
  rig.Run(3.1f);
  // Looked up after the scene change, so it also proves that the card was not removed with the old
  // scene.
  HouseAdCard* card = rig.ads->OpenCard();
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(rig.runtime.ActiveSceneName(), "Other");
  EXPECT_TRUE(card->SkipButton()->Press());
  rig.runtime.Step(kFrame);
  EXPECT_EQ(rig.results, std::vector<ShowResult>{ShowResult::Skipped});
}

TEST(HouseAds, WhileTheCardIsUpOnlyItsButtonsTakeThePointerAndTheFocus) {
  AdsRig rig;
  engine::NullRenderBackend backend;
  rig.runtime.SetRenderBackend(&backend);
  engine::UiSystem& ui = rig.runtime.ui();
  ui.SetScreen(engine::ScreenView(1920.0f, 1080.0f));
  int menuPresses = 0;
  engine::Entity& menu = rig.runtime.CreateEntity("PlayButton");
  menu.AddComponent<engine::Image>().rect = {{960.0f, 540.0f}, {400.0f, 200.0f}};
  engine::Button& play = menu.AddComponent<engine::Button>();
  // Gives the menu button a claim on the focus, so an empty focus later means the card is holding
  // it back.
  play.focusPriority = 50;
  play.onClick.Add([&] { ++menuPresses; });
  const auto click = [&] {
    ui.PointerDown(0, {960.0f, 540.0f}, 0.0);
    ui.PointerUp(0, {960.0f, 540.0f});
  };
  rig.ads->IsReady("rewardedVideo");
  rig.Run(1.04f);
  rig.Show("rewardedVideo");
  rig.runtime.Step(kFrame);
  click();
  // The click lands on the menu button's spot, and the card above takes it.
  EXPECT_EQ(menuPresses, 0);
  EXPECT_EQ(ui.Focused(), nullptr);  // the skip button has not come yet
  rig.Run(3.1f);
  ASSERT_NE(ui.Focused(), nullptr);
  EXPECT_EQ(ui.Focused(), rig.ads->OpenCard()->SkipButton());
  EXPECT_TRUE(ui.ActivateFocused());
  rig.runtime.Step(kFrame);
  EXPECT_EQ(rig.results, std::vector<ShowResult>{ShowResult::Skipped});
  // The same click as before now gets through, which shows that the earlier zero was the card's
  // doing and not a missed button.
  click();
  EXPECT_EQ(menuPresses, 1);
}

TEST(HouseAds, TheCardsBackdropCoversWindowsOfEveryShape) {
  AdsRig rig;
  rig.ads->IsReady("rewardedVideo");
  rig.Run(1.04f);
  rig.Show("rewardedVideo");
  rig.runtime.Step(kFrame);
  ASSERT_NE(rig.ads->OpenCard(), nullptr);
  const engine::Image& backdrop = *rig.ads->OpenCard()->entity().GetComponent<engine::Image>();
  struct Window {
    float width, height;
  };
  // The shapes run from wider than 16:9 (2560x1080) through 4:3 and 5:4 to upright (720x1280). A
  // backdrop sized for 16:9 alone would leave bars on some of them.
  for (const Window w : {Window{1920, 1080}, Window{1024, 768}, Window{1280, 1024}, Window{2560, 1080}, Window{720, 1280}}) {
    SCOPED_TRACE(std::to_string(static_cast<int>(w.width)) + "x" + std::to_string(static_cast<int>(w.height)));
    const engine::PixelRect r = engine::ScreenView(w.width, w.height).ToPixels(backdrop.rect);
    // The backdrop may reach past the window, but must not end short of an edge.
    EXPECT_LE(r.x, 0.0f);
    EXPECT_LE(r.y, 0.0f);
    EXPECT_GE(r.x + r.w, w.width);
    EXPECT_GE(r.y + r.h, w.height);
  }
}

TEST(HouseAds, AnInterstitialServesOneShowing) {
  AdsRig rig;
  std::unique_ptr<Interstitial> ad = rig.ads->CreateInterstitial("interstitial-unit");
  EXPECT_FALSE(ad->IsLoaded());
  // Showing before a load opens nothing, and unlike a placement it starts no load either.
  ad->Show();
  EXPECT_EQ(rig.ads->OpenCard(), nullptr);
  ad->Load({true, {"Game", "Games"}});
  rig.Run(1.02f);
  ASSERT_TRUE(ad->IsLoaded());
  ad->Show();
  ASSERT_NE(rig.ads->OpenCard(), nullptr);
  EXPECT_EQ(rig.ads->OpenCard()->kind, HouseAdKind::Interstitial);
  EXPECT_FALSE(ad->IsLoaded());
  // Past the 6 s video, when the close button can be pressed.
  rig.Run(6.1f);
  EXPECT_TRUE(rig.ads->OpenCard()->CloseButton()->Press());
  rig.runtime.Step(kFrame);
  EXPECT_FALSE(ad->IsLoaded());
  // Still the one explicit Load: neither the early Show nor the close asked for another.
  ASSERT_EQ(rig.ads->LoadRequests().size(), 1u);
  EXPECT_EQ(rig.ads->LoadRequests()[0].adUnitId, "interstitial-unit");
  EXPECT_EQ(rig.ads->LoadRequests()[0].request, (AdRequest{true, {"Game", "Games"}}));
}

TEST(HouseAds, TheRewardedVideoRewardsOnlyAVideoWatchedToTheEnd) {
  for (const bool watch : {true, false}) {
    SCOPED_TRACE(watch ? "watched" : "skipped");
    AdsRig rig;
    RewardedVideo& video = rig.ads->SharedRewardedVideo();
    int rewards = 0;
    // The check inside runs only if a reward arrives, so the counter is what proves that one did
    // or did not.
    video.rewarded.Subscribe([&](const AdReward& reward) {
      EXPECT_EQ(reward.type, "unlock");
      ++rewards;
    });
    video.Load({true, {"Game"}}, "rewarded-unit");
    rig.Run(1.02f);
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    ASSERT_NE(rig.ads->OpenCard(), nullptr);
    EXPECT_EQ(rig.ads->OpenCard()->kind, HouseAdKind::RewardedVideo);
    // 6.1 s is past the end of the video, where closing earns the reward; 3.1 s is just past the
    // skip limit, where leaving earns none.
    rig.Run(watch ? 6.1f : 3.1f);
    EXPECT_TRUE(watch ? rig.ads->OpenCard()->CloseButton()->Press() : rig.ads->OpenCard()->SkipButton()->Press());
    rig.runtime.Step(kFrame);
    EXPECT_EQ(rewards, watch ? 1 : 0);
    EXPECT_FALSE(video.IsLoaded());
  }
}

}  // namespace
}  // namespace services
