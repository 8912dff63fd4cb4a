#pragma once

#include <functional>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "services/ServiceSettings.h"
#include "services/ads/VideoAdNetwork.h"

namespace engine {
class Button;
class Entity;
class Image;
class Runtime;
class TextLabel;
}  // namespace engine

namespace services {

// What the card stands for: a rewarded video promises a reward for
// watching to the end; a plain video and an interstitial just end.
enum class HouseAdKind { RewardedVideo, PlainVideo, Interstitial };

// The game's own full-screen ad: a card over everything with the game's art
// (a little arena where characters run and flip), a countdown of real
// seconds, a skip button once skipping is allowed and a close button once
// the countdown is over. Closing after the countdown is finished, skipping
// is skipped. Time is real time, so the card runs while the game is paused,
// and the card survives scene loads. Built by BuildHouseAdCard; it removes
// its own entity when it closes.
class HouseAdCard : public engine::Component {
 public:
  HouseAdKind kind = HouseAdKind::RewardedVideo;
  float videoSeconds = 10.0f;
  float skipAfterSeconds = 5.0f;
  // Player: waits for a press; Finished or Skipped: closes itself that way.
  HouseAdResult result = HouseAdResult::Player;
  // Hears once how the card ended; a card removed by anything else (the
  // game shutting down) reports failed.
  std::function<void(ShowResult)> onClosed;

  // Bound to the buttons; each does nothing while its button is hidden.
  void Skip();
  void Close();

  float ElapsedSeconds() const { return elapsedSeconds_; }
  float SecondsLeft() const;
  bool CanSkip() const;
  bool CanClose() const;
  engine::Button* SkipButton() const { return skipButton.get(); }
  engine::Button* CloseButton() const { return closeButton.get(); }
  // The countdown's text, as the player reads it.
  const engine::TextLabel* CountdownLabel() const { return countdownText.get(); }

  void Update() override;
  void OnDestroy() override;

  // Filled by BuildHouseAdCard.
  engine::Ref<engine::Button> skipButton;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::TextLabel> countdownText;
  engine::Ref<engine::Image> progressBar;
  engine::Ref<engine::TextLabel> title;
  struct Runner {
    engine::Ref<engine::Entity> body;  // its image and eyes move together
    float phase = 0.0f;                // where along the track it starts, 0 to 1
    float flipEverySeconds = 1.0f;
  };
  std::vector<Runner> runners;

 private:
  friend HouseAdCard& BuildHouseAdCard(engine::Runtime&, HouseAdKind, const HouseAdSettings&, std::function<void(ShowResult)>);
  void End(ShowResult how);
  void Animate();
  void RefreshControls();

  float elapsedSeconds_ = 0.0f;
  bool ended_ = false;
};

// Builds the card over the current scene and returns it; valid until it closes.
HouseAdCard& BuildHouseAdCard(engine::Runtime& runtime, HouseAdKind kind, const HouseAdSettings& settings,
                              std::function<void(ShowResult)> onClosed);

}  // namespace services
