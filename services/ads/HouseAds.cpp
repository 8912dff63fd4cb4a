/*
 * Serves the game's ads from an in-house card, with loading played out on the clock. A load draws
 * whether it will bring an ad when it starts, and later reads move it forward, so nothing has to
 * tick it. Video placements, interstitials and the shared rewarded video keep separate loads but
 * all go through OpenCardFor, which allows one open card at a time. A closing card only queues its
 * result; BeginFrame empties that queue and calls the game back.
 */
#include "services/ads/HouseAds.h"

#include "engine/Runtime.h"

namespace services {

namespace {

// The reward the house rewarded video grants; the game's reward actions do
// not look at it.
const AdReward kHouseReward{"unlock", 1.0};

class HouseInterstitial final : public Interstitial {
 public:
  HouseInterstitial(HouseAds& ads, std::string adUnitId) : ads_(ads), adUnitId_(std::move(adUnitId)) {}

  // Starts afresh on each call, so calling it again drops an ad that was ready or a load under
  // way.
  void Load(const AdRequest& request) override {
    ads_.RecordLoad(adUnitId_, request);
    load_.Start(ads_.Now(), ads_.Settings(), ads_.Random());
  }
  bool IsLoaded() const override { return load_.Started() && load_.Ready(ads_.Now(), ads_.Settings(), ads_.Random()); }
  void Show() override {
    if (!IsLoaded()) return;
    if (!ads_.OpenCardFor(HouseAdKind::Interstitial, nullptr)) return;
    // Taken only once OpenCardFor accepts, so an ad refused because another card is open stays
    // ready for a later Show.
    load_.Take();
  }

 private:
  HouseAds& ads_;  // outlives every interstitial it made
  std::string adUnitId_;
  mutable HouseAdLoad load_;  // brought up to date by reads
};

class HouseRewardedVideo final : public RewardedVideo {
 public:
  explicit HouseRewardedVideo(HouseAds& ads) : ads_(ads) {}

  void Load(const AdRequest& request, std::string_view adUnitId) override {
    ads_.RecordLoad(adUnitId, request);
    // A load already under way, or an ad already there, stays.
    if (!load_.Started()) load_.Start(ads_.Now(), ads_.Settings(), ads_.Random());
  }
  bool IsLoaded() const override { return load_.Started() && load_.Ready(ads_.Now(), ads_.Settings(), ads_.Random()); }
  void Show() override {
    if (!IsLoaded()) return;
    const bool opened = ads_.OpenCardFor(HouseAdKind::RewardedVideo, [this](ShowResult result) {
      // Runs from BeginFrame, not inside Show; a skipped or failed card raises nothing.
      if (result == ShowResult::Finished) rewarded.Raise(kHouseReward);
    });
    if (opened) load_.Take();
  }

 private:
  HouseAds& ads_;  // owns this
  mutable HouseAdLoad load_;
};

// The card promises a reward on placements named for one ("rewardedVideo").
bool IsRewardedPlacement(const std::string& placement) {
  std::string lower;
  // Folds only A to Z, so "RewardedVideo" and "rewardedVideo" both become "rewardedvideo" and
  // match.
  for (const char c : placement) lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return lower.find("rewarded") != std::string::npos;
}

}  // namespace

void HouseAdLoad::Start(double nowSeconds, const HouseAdSettings& settings, engine::Random& random) {
  started_ = true;
  // Both ends are settled without a draw: a rate of 1 cannot miss, a rate of 0 cannot fill, and
  // neither uses up a random number.
  if (settings.fillRate >= 1.0f) {
    filled_ = true;
  } else if (settings.fillRate <= 0.0f) {
    filled_ = false;
  } else {
    filled_ = random.Value() < settings.fillRate;
  }
  endsAtSeconds_ = nowSeconds + settings.loadSeconds;
}

bool HouseAdLoad::Ready(double nowSeconds, const HouseAdSettings& settings, engine::Random& random) {
  if (!started_) return false;
  // A load that brought nothing starts again after the retry time; a long
  // pause between reads may pass several.
  while (nowSeconds >= endsAtSeconds_ && !filled_) {
    const double retryAt = endsAtSeconds_ + settings.retrySeconds;
    if (nowSeconds < retryAt) return false;
    // Counts from the retry time, not from now, so the schedule does not depend on how often it is
    // read. With 2 seconds of load and 5 of retry, an empty load begun at 0 ends at 2, restarts at
    // 7 and ends at 9; a first read at 10 steps through both.
    Start(retryAt, settings, random);
  }
  return filled_ && nowSeconds >= endsAtSeconds_;
}

HouseAds::HouseAds(engine::Runtime& runtime, HouseAdSettings settings, uint64_t seed)
    : runtime_(runtime), settings_(settings), random_(seed), rewardedVideo_(std::make_unique<HouseRewardedVideo>(*this)) {}

HouseAds::~HouseAds() = default;

double HouseAds::Now() const { return runtime_.time().RealTime(); }

void HouseAds::BeginFrame(engine::Runtime& /*runtime*/) {
  // Results may show another ad; those wait for the next frame.
  std::vector<std::function<void()>> due;
  // Emptied first because a callback may call Deliver, and growing the vector being looped over
  // would invalidate the iteration.
  due.swap(due_);
  for (auto& call : due) call();
}

void HouseAds::RecordLoad(std::string_view adUnitId, const AdRequest& request) {
  loadRequests_.push_back({std::string(adUnitId), request});
}

bool HouseAds::IsReady(std::string_view placementId) {
  auto it = placements_.find(placementId);
  if (it == placements_.end()) {
    it = placements_.emplace(std::string(placementId), HouseAdLoad{}).first;
    it->second.Start(Now(), settings_, random_);
  }
  return it->second.Ready(Now(), settings_, random_) && !card_;
}

void HouseAds::Show(std::string_view placementId, ResultCallback onResult) {
  if (!IsReady(placementId) || settings_.result == HouseAdResult::Failed) {
    // Queued like any other result, so the caller does not hear back from inside Show.
    if (onResult) Deliver([onResult] { onResult(ShowResult::Failed); });
    return;
  }
  // IsReady has just made the entry if it was missing, so this find succeeds.
  HouseAdLoad& load = placements_.find(placementId)->second;
  const std::string placement(placementId);
  const HouseAdKind kind = IsRewardedPlacement(placement) ? HouseAdKind::RewardedVideo : HouseAdKind::PlainVideo;
  load.Take();
  // Runs at the start of the frame after the card closed.
  OpenCardFor(kind, [this, placement, onResult](ShowResult result) {
    // Started before the game hears the result, so a callback that asks about this placement meets
    // the new load. The id is captured as a string because the caller's view may be gone by then.
    placements_[placement].Start(Now(), settings_, random_);
    if (onResult) onResult(result);
  });
}

bool HouseAds::OpenCardFor(HouseAdKind kind, std::function<void(ShowResult)> onClosed) {
  if (card_) return false;
  // Returning true makes the caller use up its ad, though no card is built and cardsShown_ stays
  // as it was. HouseAds::Show answers this setting itself before it gets here.
  if (settings_.result == HouseAdResult::Failed) {
    if (onClosed) Deliver([onClosed] { onClosed(ShowResult::Failed); });
    return true;
  }
  ++cardsShown_;
  card_ = BuildHouseAdCard(runtime_, kind, settings_, [this, onClosed](ShowResult result) {
    if (onClosed) Deliver([onClosed, result] { onClosed(result); });
  });
  return true;
}

std::unique_ptr<Interstitial> HouseAds::CreateInterstitial(std::string_view adUnitId) {
  return std::make_unique<HouseInterstitial>(*this, std::string(adUnitId));
}

RewardedVideo& HouseAds::SharedRewardedVideo() { return *rewardedVideo_; }

}  // namespace services
