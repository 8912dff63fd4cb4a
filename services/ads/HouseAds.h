#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/RuntimeService.h"
#include "services/ServiceSettings.h"
#include "services/ads/AdNetwork.h"
#include "services/ads/HouseAdCard.h"
#include "services/ads/VideoAdNetwork.h"

namespace engine {
class Runtime;
}

namespace services {

// One load of an ad: after the load time it brings an ad (drawn against the
// fill rate when the load starts) or nothing, and then a new load starts
// after the retry time. Times are the runtime's real seconds.
class HouseAdLoad {
 public:
  void Start(double nowSeconds, const HouseAdSettings& settings, engine::Random& random);
  // Brings the load up to `nowSeconds`; true when an ad is ready.
  bool Ready(double nowSeconds, const HouseAdSettings& settings, engine::Random& random);
  bool Started() const { return started_; }
  // The ready ad is taken: nothing is ready until the next Start.
  void Take() { started_ = false; }

 private:
  bool started_ = false;
  bool filled_ = false;
  double endsAtSeconds_ = 0.0;
};

// The game's own ad provider, behind both ad network interfaces: every ad
// is the house card (HouseAdCard). Placements of the video network load
// when first asked about and again after each showing; interstitials and
// the rewarded video load when the game asks. Fill rate, load and retry
// times, the card's length and how it ends are the settings, which tests
// and players change to make ads fail, skip or never be ready. Results and
// rewards reach the game at the start of the frame after the card closes.
class HouseAds final : public VideoAdNetwork, public AdNetwork, public engine::RuntimeService {
 public:
  // The runtime owns this provider and outlives it. `seed` feeds the
  // provider's own random source, apart from the game's seeded one.
  HouseAds(engine::Runtime& runtime, HouseAdSettings settings, uint64_t seed);
  ~HouseAds() override;

  void BeginFrame(engine::Runtime& runtime) override;

  bool IsReady(std::string_view placementId) override;
  void Show(std::string_view placementId, ResultCallback onResult) override;
  std::unique_ptr<Interstitial> CreateInterstitial(std::string_view adUnitId) override;
  RewardedVideo& SharedRewardedVideo() override;

  // Changes apply to loads and cards from now on.
  HouseAdSettings& Settings() { return settings_; }
  // The card on the screen, or nullptr.
  HouseAdCard* OpenCard() const { return card_.get(); }

  // Every load the game asked of the ad network, oldest first.
  struct LoadRequest {
    std::string adUnitId;
    AdRequest request;
  };
  const std::vector<LoadRequest>& LoadRequests() const { return loadRequests_; }
  int CardsShown() const { return cardsShown_; }

  // Used by the interstitial and rewarded-video objects.
  double Now() const;
  engine::Random& Random() { return random_; }
  void RecordLoad(std::string_view adUnitId, const AdRequest& request);
  // Opens the card; false (nothing shown) while another one is open.
  bool OpenCardFor(HouseAdKind kind, std::function<void(ShowResult)> onClosed);

 private:
  void Deliver(std::function<void()> call) { due_.push_back(std::move(call)); }

  engine::Runtime& runtime_;  // owns this
  HouseAdSettings settings_;
  engine::Random random_;
  std::map<std::string, HouseAdLoad, std::less<>> placements_;
  std::unique_ptr<RewardedVideo> rewardedVideo_;
  engine::Ref<HouseAdCard> card_;
  std::vector<std::function<void()>> due_;  // results for the next frame's start
  std::vector<LoadRequest> loadRequests_;
  int cardsShown_ = 0;
};

}  // namespace services
