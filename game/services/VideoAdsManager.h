#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/EventList.h"
#include "engine/RuntimeInstance.h"
#include "services/ads/VideoAdNetwork.h"

namespace game {

// The front of the video ad network: rewarded videos with the actions that
// follow their result. One lives for the whole run; a later copy removes
// its entity before its first frame. Without a video network every
// placement reads as not ready.
class VideoAdsManager : public engine::Component {
 public:
  static inline engine::RuntimeInstance<VideoAdsManager> Instance;

  std::string normalVideoAdsID = "video";
  std::string rewardedVideoAdsID = "rewardedVideo";
  // The lists of the video being shown; emptied after each result.
  engine::EventList eventsOnVideoCompleted;
  engine::EventList eventsOnVideoSkipped;
  engine::EventList eventsOnVideoFailed;

  // Shows a rewarded video when one is ready; nothing (no list runs) when not.
  void ShowRewardedVideo(const engine::EventList& rewardEvents, const engine::EventList& skippedEvents,
                         const engine::EventList& failedEvents);
  bool RewardedVideoIsReady() const;
  bool NormalVideoIsReady() const;
  // The network's result of the video shown.
  void HandleShowResult(services::ShowResult result);

  void Start() override;

 private:
  services::VideoAdNetwork* Network() const;
};

}  // namespace game
