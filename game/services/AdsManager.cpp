/*
 * Chooses between two ad services, looked up in the runtime when needed, and shows an interstitial
 * or a rewarded video from one of them. Start claims Instance, survives scene changes and begins
 * loading the ad network's ads; the video network is merely asked whether a placement is ready. A
 * rewarded show first stores the caller's three event lists in the members, and the network's
 * later answer invokes one of them. A new show therefore replaces the lists of the one before.
 */
#include "game/services/AdsManager.h"

#include "engine/Runtime.h"

namespace game {

namespace {

services::AdRequest InterstitialRequest() { return {true, {"Game", "Games"}}; }

services::AdRequest RewardedVideoRequest() {
  return {true,
          {"Game", "Games", "Kids", "Children", "Platformer", "Cute", "Singleplayer", "Apps", "Arcade", "Adventure", "Mobile",
           "Taxi"}};
}

}  // namespace

services::AdNetwork* AdsManager::AdNetwork() const { return runtime().FindService<services::AdNetwork>(); }

services::VideoAdNetwork* AdsManager::VideoNetwork() const { return runtime().FindService<services::VideoAdNetwork>(); }

// A true result also proves that VideoNetwork() is not null, which ShowInterstitial relies on when
// it uses its own pointer unchecked.
bool AdsManager::VideoPlacementReady(const std::string& placement) const {
  services::VideoAdNetwork* network = VideoNetwork();
  return network && network->IsReady(placement);
}

void AdsManager::Start() {
  // A later copy leaves before it touches Instance or loads an ad, so the first one stays in
  // charge.
  if (Instance && Instance.get() != this) {
    runtime().Destroy(entity());
    return;
  }
  Instance = this;
  runtime().MarkDontDestroyOnLoad(entity());
  if (services::AdNetwork* network = AdNetwork()) {
    rewardBasedVideo = &network->SharedRewardedVideo();
    interstitial = network->CreateInterstitial(interstitialID);
  }
  LoadNewInterstitial();
  LoadNewRewardedVideo();
}

void AdsManager::OnDestroy() {
  // The rewarded video is shared and outlives this component, so the handler has to be taken off
  // it here.
  if (rewardSubscribed_ && rewardBasedVideo) rewardBasedVideo->rewarded.Unsubscribe(rewardSubscription_);
  rewardSubscribed_ = false;
}

// Keeps an interstitial that is loaded; any other is replaced by a new object that starts loading.
// Without an ad network the current one is left as it is.
void AdsManager::LoadNewInterstitial() {
  if (interstitial && interstitial->IsLoaded()) return;
  services::AdNetwork* network = AdNetwork();
  if (!network) return;
  interstitial = network->CreateInterstitial(interstitialID);
  interstitial->Load(InterstitialRequest());
}

bool AdsManager::ShowInterstitial() {
  runtime().log().Info("attempt to show Interstitial");
  LoadNewInterstitial();
  services::VideoAdNetwork* video = VideoNetwork();
  // The video network is tried first if preferred, then the loaded interstitial, then the video
  // network again as a fallback. With preferVideoNetwork false and both ready, the interstitial
  // wins; with only the video placement ready, the last test still shows it.
  if (preferVideoNetwork && VideoPlacementReady(videoNetworkAdsID)) {
    video->Show(videoNetworkAdsID, nullptr);
    runtime().log().Info("Interstitial: the video network's ad was shown");
    return true;
  }
  if (interstitial && interstitial->IsLoaded()) {
    interstitial->Show();
    return true;
  }
  if (VideoPlacementReady(videoNetworkAdsID)) {
    video->Show(videoNetworkAdsID, nullptr);
    return true;
  }
  return false;
}

bool AdsManager::CanShowRewardedVideoNetworkAds() const { return VideoPlacementReady(videoNetworkRewardedAdsID); }

bool AdsManager::CanShowRewardedAdNetworkAds() const { return rewardBasedVideo && rewardBasedVideo->IsLoaded(); }

// Same order as ShowInterstitial: preferred video network, ad network, video network as fallback.
// When neither has a video, none of the event lists is invoked, so callers should ask the CanShow
// methods first.
void AdsManager::ShowRewardedVideoAnyNetwork(const engine::EventList& finishedEvents, const engine::EventList& skippedEvents,
                                             const engine::EventList& canceledEvents) {
  if (preferVideoNetwork && CanShowRewardedVideoNetworkAds()) {
    ShowRewardedVideoNetworkAds(finishedEvents, skippedEvents, canceledEvents);
  } else if (CanShowRewardedAdNetworkAds()) {
    ShowRewardedAdNetworkVideo(finishedEvents, skippedEvents, canceledEvents);
  } else if (CanShowRewardedVideoNetworkAds()) {
    ShowRewardedVideoNetworkAds(finishedEvents, skippedEvents, canceledEvents);
  }
}

void AdsManager::ShowRewardedVideoNetworkAds(const engine::EventList& finishedEvents, const engine::EventList& skippedEvents,
                                             const engine::EventList& canceledEvents) {
  services::VideoAdNetwork* video = VideoNetwork();
  if (!video) return;
  // Stored before Show, so that even a result reported during that call finds the new lists.
  eventsOnRewardedVideoFinished = finishedEvents;
  eventsOnRewardedVideoSkipped = skippedEvents;
  eventsOnRewardedVideoCanceled = canceledEvents;
  // The result may arrive after this component is gone, so the callback holds a Ref and tests it
  // instead of capturing a bare this.
  engine::Ref<AdsManager> self = this;
  video->Show(videoNetworkRewardedAdsID, [self](services::ShowResult result) {
    if (self) self->HandleShowResult(result);
  });
}

void AdsManager::HandleShowResult(services::ShowResult result) {
  switch (result) {
    // A failed show counts as canceled; there is no separate list for failures.
    case services::ShowResult::Failed:
      eventsOnRewardedVideoCanceled.Invoke();
      break;
    case services::ShowResult::Skipped:
      eventsOnRewardedVideoSkipped.Invoke();
      break;
    case services::ShowResult::Finished:
      eventsOnRewardedVideoFinished.Invoke();
      break;
  }
}

void AdsManager::LoadNewRewardedVideo() {
  if (!rewardBasedVideo || rewardBasedVideo->IsLoaded()) return;
  rewardBasedVideo->Load(RewardedVideoRequest(), rewardedVideoID);
}

void AdsManager::ShowRewardedAdNetworkVideo(const engine::EventList& finishedEvents, const engine::EventList& skippedEvents,
                                            const engine::EventList& canceledEvents) {
  // Requests a video if none is loaded; unless one is ready right after that, the call ends with
  // the stored lists untouched.
  LoadNewRewardedVideo();
  if (!CanShowRewardedAdNetworkAds()) return;
  eventsOnRewardedVideoFinished = finishedEvents;
  eventsOnRewardedVideoSkipped = skippedEvents;
  eventsOnRewardedVideoCanceled = canceledEvents;
  // Subscribed once and kept for later shows. The handler reads the member list when the reward
  // comes, so it needs no renewal, and a second subscription would invoke the finished events
  // twice for one reward.
  if (!rewardSubscribed_) {
    engine::Ref<AdsManager> self = this;
    rewardSubscription_ = rewardBasedVideo->rewarded.Subscribe([self](const services::AdReward& reward) {
      if (self) self->HandleRewardBasedVideoRewarded(reward);
    });
    rewardSubscribed_ = true;
  }
  rewardBasedVideo->Show();
}

void AdsManager::HandleRewardBasedVideoRewarded(const services::AdReward& /*reward*/) { eventsOnRewardedVideoFinished.Invoke(); }

}  // namespace game
