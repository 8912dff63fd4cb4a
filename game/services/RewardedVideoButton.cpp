/*
 * Ties a button to the shared VideoAdsManager. Update polls readiness and sets the button, symbol
 * and label to match, while a click goes through PlayVideo to the manager, along with this
 * button's three event lists. The manager is fetched through its Instance on each use, so its
 * absence reads as no video ready.
 */
#include "game/services/RewardedVideoButton.h"

#include "engine/Entity.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/services/VideoAdsManager.h"

namespace game {

namespace {
constexpr float kNotReadyAlpha = 0.5f;
}  // namespace

void RewardedVideoButton::Start() {
  myButton = entity().GetComponent<engine::Button>();
  // Without a button no click is bound, yet Update still drives the symbol and label.
  if (!myButton) return;
  engine::Ref<RewardedVideoButton> self = this;
  myButton->onClick.Add([self] {
    if (self) self->PlayVideo();
  });
}

void RewardedVideoButton::Update() {
  const VideoAdsManager* ads = VideoAdsManager::Instance.get();
  const bool ready = ads && (isRewardedButton ? ads->RewardedVideoIsReady() : ads->NormalVideoIsReady());
  if (ready) {
    HandleVideoReady();
  } else {
    HandleVideoNotReady();
  }
}

void RewardedVideoButton::PlayVideo() {
  if (!isRewardedButton) return;
  if (VideoAdsManager* ads = VideoAdsManager::Instance.get()) {
    ads->ShowRewardedVideo(videoCompletedEvents, videoSkippedEvents, videoFailedEvents);
  }
}

void RewardedVideoButton::HandleVideoReady() {
  if (myButton) myButton->interactable = true;
  if (optionalImageSymbol) optionalImageSymbol->color.a = 1.0f;
  if (optionalVideoReadyTextLabel) optionalVideoReadyTextLabel->text = availableText;
}

void RewardedVideoButton::HandleVideoNotReady() {
  if (myButton) myButton->interactable = false;
  if (optionalImageSymbol) optionalImageSymbol->color.a = kNotReadyAlpha;
  if (optionalVideoReadyTextLabel) optionalVideoReadyTextLabel->text = notAvailableText;
}

}  // namespace game
