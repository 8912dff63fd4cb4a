#include "game/match/PhoneControllers.h"

#include <algorithm>
#include <string>

#include "engine/Runtime.h"
#include "engine/input/SeatRegistry.h"
#include "engine/remote/PhoneSeats.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/ReadyButton.h"
#include "game/match/StatisticsManager.h"
#include "game/menu/ColorManager.h"
#include "game/menu/PlayerSelection.h"

namespace game {

namespace {

// A level whose characters stand waiting for the ready press.
bool LevelWaitsForReady(engine::Runtime& rt) {
  const DeathManager* match = DeathManager::instance.get();
  if (!match || match->gameHasEnded) return false;
  const ReadyButton* ready = rt.FindFirst<ReadyButton>();
  return ready && !ready->readyWasSet;
}

}  // namespace

void PhoneControllers::Awake() {
  if (instance && instance.get() != this) {
    runtime().Destroy(entity());
    return;
  }
  instance = this;
  runtime().MarkDontDestroyOnLoad(entity());
  engine::Ref<PhoneControllers> self(this);
  seatWanted_ = runtime().phones().seatWanted.Subscribe([self] {
    if (self) self->OpenSeatForPhone();
  });
}

void PhoneControllers::OnDestroy() {
  if (seatWanted_ != 0) runtime().phones().seatWanted.Unsubscribe(seatWanted_);
}

bool PhoneControllers::OpenSeatForPhone() {
  PlayerCountManager* settings = PlayerCountManager::instance.get();
  if (!settings) return false;
  // In the menu the line-up control owns the count: it grows there, is
  // saved and shows the new figure, and the seats follow it.
  PlayerSelection* lineUp = runtime().FindFirst<PlayerSelection>();
  // A stored count outside 1 to 10 is used as it is elsewhere; here it only
  // ever grows into range.
  const int before = std::max(lineUp ? lineUp->playerCount : settings->playerCount, 0);
  if (before >= kMaxSeats) return false;
  if (lineUp) lineUp->IncreasePlayers();
  settings->playerCount = before + 1;
  runtime().preferences().SetInt(kPlayerCountKey, settings->playerCount);
  runtime().seats().SetHumanSeats(settings->playerCount);
  runtime().log().Info("phones: a phone opens seat P" + std::to_string(settings->playerCount));
  if (LevelWaitsForReady(runtime())) regroupAtSeconds_ = runtime().time().RealTime() + regroupSeconds;
  return true;
}

void PhoneControllers::Update() {
  TellPhonesTheirSeats();
  if (regroupAtSeconds_ < 0.0 || runtime().time().RealTime() < regroupAtSeconds_) return;
  regroupAtSeconds_ = -1.0;
  // Only while nobody has pressed ready yet: a running match keeps its line-up.
  if (LevelWaitsForReady(runtime())) runtime().LoadScene(runtime().ActiveSceneName());
}

void PhoneControllers::TellPhonesTheirSeats() {
  engine::remote::PhoneSeats& phones = runtime().phones();
  if (!phones.Active()) return;
  const ColorManager* colors = ColorManager::instance.get();
  const StatisticsManager* stats = StatisticsManager::Instance.get();
  for (int seat = 0; seat < kMaxSeats; ++seat) {
    engine::remote::PhoneSeats::SeatLook look;
    look.label = "P" + std::to_string(seat + 1);
    // The page takes a CSS colour; the seat's alpha means nothing there.
    look.color = FormatHexColor(colors ? colors->GetPlayerColor(seat) : engine::Color::White()).substr(0, 7);
    if (stats && static_cast<size_t>(seat) < stats->playerScores.size()) look.score = stats->playerScores[static_cast<size_t>(seat)];
    phones.SetSeatLook(seat, std::move(look));
  }
}

}  // namespace game
