#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Event.h"

namespace services {

// What an ad is asked for with.
struct AdRequest {
  bool childDirected = false;
  std::vector<std::string> keywords;  // in the order given

  bool operator==(const AdRequest&) const = default;
};

// The reward of a rewarded video.
struct AdReward {
  std::string type;
  double amount = 0.0;
};

// A full-screen ad of one ad unit; it serves one showing, then reads as not
// loaded until it is loaded again.
class Interstitial {
 public:
  virtual ~Interstitial() = default;
  virtual void Load(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  // Shows it when loaded; nothing otherwise. The game does not wait for it.
  virtual void Show() = 0;
};

// The network's one rewarded-video object, loaded for an ad unit.
class RewardedVideo {
 public:
  virtual ~RewardedVideo() = default;
  virtual void Load(const AdRequest& request, std::string_view adUnitId) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;
  // Raised on the main thread when the player has earned the reward.
  engine::Event<const AdReward&> rewarded;
};

// An ad network of interstitials and a shared rewarded video.
class AdNetwork {
 public:
  virtual ~AdNetwork() = default;
  // A fresh, unloaded interstitial of the ad unit; it must not outlive the network.
  virtual std::unique_ptr<Interstitial> CreateInterstitial(std::string_view adUnitId) = 0;
  // Valid while the network lives.
  virtual RewardedVideo& SharedRewardedVideo() = 0;
};

}  // namespace services
