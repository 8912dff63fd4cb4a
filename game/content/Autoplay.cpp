/*
 * Steps an unattended game through its stages from Update, finding the stage from what the scene
 * holds and a few fields: a menu with a play button, a level still waiting for its ready press, a
 * match running, a match ended. An earlier stage returns before a later one is looked at. Loading
 * a scene resets the fields, so the stages begin again there.
 */
#include "game/content/Autoplay.h"

#include <algorithm>

#include "engine/Runtime.h"
#include "engine/input/SeatRegistry.h"
#include "engine/ui/Button.h"
#include "game/content/HeadlessMatch.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/StartRandomGameButton.h"

namespace game::content {

namespace {

constexpr float kFirstPressMinSeconds = 3.0f;
constexpr float kFirstPressMaxSeconds = 8.0f;
constexpr float kNextPressMinSeconds = 1.0f;
constexpr float kNextPressMaxSeconds = 6.0f;

}  // namespace

void Autoplay::Awake() {
  runtime().MarkDontDestroyOnLoad(entity());
  engine::Ref<Autoplay> self(this);
  loaded_ = runtime().sceneLoaded.Subscribe([self](const std::string&) {
    if (self) self->Reset();
  });
}

void Autoplay::OnDestroy() { runtime().sceneLoaded.Unsubscribe(loaded_); }

void Autoplay::Reset() {
  readyPressed_ = false;
  menuOpenedAt_ = -1.0;
  endedAt_ = -1.0;
  nextPressSeconds_.clear();
}

void Autoplay::Update() {
  engine::Runtime& rt = runtime();
  const double now = rt.time().GameTime();
  if (rt.FindFirst<StartRandomGameButton>()) {
    // The menu: play after a moment, once.
    if (menuOpenedAt_ < 0.0) menuOpenedAt_ = now;
    if (now - menuOpenedAt_ < playFromMenuAfterSeconds) return;
    // A start time a billion seconds ahead makes the elapsed time hugely negative, so the button
    // is not pressed again until Reset restores -1.
    menuOpenedAt_ = now + 1e9;
    if (auto* start = rt.FindFirst<StartRandomGameButton>()) {
      if (auto* button = start->entity().GetComponent<engine::Button>()) button->Press();
    }
    return;
  }
  if (!readyPressed_) {
    if (!InitialSpawnFinished(rt)) return;
    PressReady(rt);
    readyPressed_ = true;
    const int seats = DeathManager::instance ? DeathManager::instance->totalPlayers : 0;
    // Clamped to the seats in play: a playerCount of 5 with 4 totalPlayers gives four timers. If
    // either manager is absent there are none.
    const int humans = PlayerCountManager::instance ? std::clamp(PlayerCountManager::instance->playerCount, 0, seats) : 0;
    nextPressSeconds_.assign(static_cast<size_t>(humans), 0.0);
    for (double& at : nextPressSeconds_) at = now + rt.random().Range(kFirstPressMinSeconds, kFirstPressMaxSeconds);
    return;
  }
  const DeathManager* match = DeathManager::instance.get();
  if (!match) return;
  if (match->gameHasEnded) {
    if (endedAt_ < 0.0) endedAt_ = now;
    if (now - endedAt_ < playAgainAfterSeconds) return;
    endedAt_ = now;  // once per wait, whatever the button does
    engine::Entity* again = rt.FindByName(afterMatchButton);
    engine::Button* button = again ? again->GetComponent<engine::Button>() : nullptr;
    // A press that returns false is handled like a missing button, so a dead control cannot stall
    // the run.
    if (!button || !button->Press()) rt.LoadScene(rt.ActiveSceneName());
    return;
  }
  for (size_t seat = 0; seat < nextPressSeconds_.size(); ++seat) {
    if (now < nextPressSeconds_[seat]) continue;
    rt.seats().PressSeat(static_cast<int>(seat), rt.time().RealTime());
    // Counted from now rather than from the missed due time, so a long frame does not cause a
    // burst of catch-up presses.
    nextPressSeconds_[seat] = now + rt.random().Range(kNextPressMinSeconds, kNextPressMaxSeconds);
  }
}

}  // namespace game::content
