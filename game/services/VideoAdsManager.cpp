/*
 * Stands between buttons and the video ad network, which it looks up anew for each query.
 * ShowRewardedVideo stores the caller's three event lists and asks the network to show; the
 * network's callback leads to HandleShowResult, which runs the list that fits the result. There is
 * one set of stored lists, so they serve one video at a time.
 */
#include "game/services/VideoAdsManager.h"

#include "engine/Runtime.h"

namespace game {

void VideoAdsManager::Start() {
  // A second copy destroys its whole entity and leaves the first one registered.
  if (Instance && Instance.get() != this) {
    runtime().Destroy(entity());
    return;
  }
  Instance = this;
  runtime().MarkDontDestroyOnLoad(entity());
}

services::VideoAdNetwork* VideoAdsManager::Network() const { return runtime().FindService<services::VideoAdNetwork>(); }

bool VideoAdsManager::RewardedVideoIsReady() const {
  services::VideoAdNetwork* network = Network();
  return network && network->IsReady(rewardedVideoAdsID);
}

bool VideoAdsManager::NormalVideoIsReady() const {
  services::VideoAdNetwork* network = Network();
  return network && network->IsReady(normalVideoAdsID);
}

void VideoAdsManager::ShowRewardedVideo(const engine::EventList& rewardEvents, const engine::EventList& skippedEvents,
                                        const engine::EventList& failedEvents) {
  // Returning here leaves the stored lists untouched. A ready answer also means the network
  // exists, so its pointer is used below without a null check.
  if (!RewardedVideoIsReady()) return;
  // Stored before Show, so a callback that fires during that call already finds them.
  eventsOnVideoCompleted = rewardEvents;
  eventsOnVideoSkipped = skippedEvents;
  eventsOnVideoFailed = failedEvents;
  engine::Ref<VideoAdsManager> self = this;
  Network()->Show(rewardedVideoAdsID, [self](services::ShowResult result) {
    if (self) self->HandleShowResult(result);
  });
}

void VideoAdsManager::HandleShowResult(services::ShowResult result) {
  // The lists are taken out first, so a late second result runs nothing and
  // an action may already ask for the next video.
  const engine::EventList completed = std::move(eventsOnVideoCompleted);
  const engine::EventList skipped = std::move(eventsOnVideoSkipped);
  const engine::EventList failed = std::move(eventsOnVideoFailed);
  // Moving from a list does not by itself promise that it is left empty, hence the explicit
  // clearing.
  eventsOnVideoCompleted.Clear();
  eventsOnVideoSkipped.Clear();
  eventsOnVideoFailed.Clear();
  switch (result) {
    case services::ShowResult::Failed:
      failed.Invoke();
      runtime().log().Error("The ad failed to be shown.");
      break;
    case services::ShowResult::Skipped:
      runtime().log().Info("The ad was skipped before reaching the end.");
      skipped.Invoke();
      break;
    case services::ShowResult::Finished:
      runtime().log().Info("The ad was successfully shown.");
      completed.Invoke();
      break;
  }
}

}  // namespace game
