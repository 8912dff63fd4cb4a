#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/EventList.h"
#include "engine/Ref.h"

namespace engine {
class Button;
class Image;
class TextLabel;
}  // namespace engine

namespace game {

// A push button that plays a rewarded video and, once it has been watched
// to the end, runs the reward actions bound to it. Every frame it shows
// whether a video is ready: selectable, its symbol opaque and its label
// `availableText` while one is; not selectable, the symbol at half alpha
// and `notAvailableText` while none is.
class RewardedVideoButton : public engine::Component {
 public:
  engine::Ref<engine::Button> myButton;  // found before the first frame
  engine::Ref<engine::Image> optionalImageSymbol;
  engine::Ref<engine::TextLabel> optionalVideoReadyTextLabel;
  std::string availableText;
  static constexpr const char* kNotAvailableText = "Video currently not available";
  std::string notAvailableText = kNotAvailableText;
  // Cleared: the button follows the plain placement and shows no video.
  bool isRewardedButton = true;
  engine::EventList videoCompletedEvents;
  engine::EventList videoSkippedEvents;
  engine::EventList videoFailedEvents;

  void PlayVideo();
  void SetNewVideoRewardEvent(const engine::EventList& otherEvents) { videoCompletedEvents = otherEvents; }
  void HandleVideoReady();
  void HandleVideoNotReady();

  void Start() override;
  void Update() override;
};

}  // namespace game
