#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/EventList.h"
#include "engine/RuntimeInstance.h"
#include "services/ads/AdNetwork.h"
#include "services/ads/VideoAdNetwork.h"

namespace game {

// The front of the ad network: the one interstitial after an online game
// and a rewarded video from whichever network has one. One lives for the
// whole run; a later copy removes its entity before its first frame.
// Without a network its operations show nothing.
class AdsManager : public engine::Component {
 public:
  static inline engine::RuntimeInstance<AdsManager> Instance;

  std::string interstitialID;
  std::string rewardedVideoID;
  // The ad network's current interstitial; replaced by a fresh one at every
  // load. Empty without an ad network.
  std::unique_ptr<services::Interstitial> interstitial;
  // The ad network's shared rewarded video; not owned, valid while the
  // network lives (longer than any component). Empty without an ad network.
  services::RewardedVideo* rewardBasedVideo = nullptr;
  bool preferVideoNetwork = true;
  std::string videoNetworkAdsID = "video";
  std::string videoNetworkRewardedAdsID = "rewardedVideo";
  engine::EventList eventsOnRewardedVideoFinished;
  engine::EventList eventsOnRewardedVideoSkipped;
  engine::EventList eventsOnRewardedVideoCanceled;

  // True when an ad was shown; the game does not wait for it to close.
  bool ShowInterstitial();
  void LoadNewInterstitial();
  void ShowRewardedVideoAnyNetwork(const engine::EventList& finishedEvents, const engine::EventList& skippedEvents,
                                   const engine::EventList& canceledEvents);
  bool CanShowRewardedVideoNetworkAds() const;
  bool CanShowRewardedAdNetworkAds() const;
  void LoadNewRewardedVideo();
  void ShowRewardedAdNetworkVideo(const engine::EventList& finishedEvents, const engine::EventList& skippedEvents,
                                  const engine::EventList& canceledEvents);
  void ShowRewardedVideoNetworkAds(const engine::EventList& finishedEvents, const engine::EventList& skippedEvents,
                                   const engine::EventList& canceledEvents);
  void HandleRewardBasedVideoRewarded(const services::AdReward& reward);
  void HandleShowResult(services::ShowResult result);

  void Start() override;
  void OnDestroy() override;

 private:
  services::AdNetwork* AdNetwork() const;
  services::VideoAdNetwork* VideoNetwork() const;
  bool VideoPlacementReady(const std::string& placement) const;

  bool rewardSubscribed_ = false;
  engine::Event<const services::AdReward&>::Subscription rewardSubscription_ = 0;
};

}  // namespace game
