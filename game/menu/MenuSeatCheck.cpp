/*
 * Fills a seat's two labels each frame and answers a press on that seat with a hop and a short
 * "Ready!". Players supplies the count, and Kind combines it with the bot settings to class the
 * seat as human, bot or empty; HandlePress and Update both rely on that answer. HandlePress only
 * starts the hop and sets a deadline, which Update compares with the clock.
 */
#include "game/menu/MenuSeatCheck.h"

#include <string>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/TextLabel.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/PlayerSelection.h"

namespace game {

void MenuSeatCheck::OnEnable() {
  // The callback captures a Ref and tests it, so a press that arrives once the component is gone
  // is ignored.
  engine::Ref<MenuSeatCheck> self(this);
  pressed_ = runtime().seats().onSeatPressed.Subscribe([self](const engine::SeatPress& press) {
    if (self) self->HandlePress(press);
  });
}

void MenuSeatCheck::OnDisable() { runtime().seats().onSeatPressed.Unsubscribe(pressed_); }

int MenuSeatCheck::Players() const {
  // The menu's live selection comes before the match settings; with neither present, one player is
  // assumed.
  if (const PlayerSelection* selection = runtime().FindFirst<PlayerSelection>()) return selection->playerCount;
  const PlayerCountManager* settings = PlayerCountManager::instance.get();
  return settings ? settings->playerCount : 1;
}

PlayerSelection::SeatShown MenuSeatCheck::Kind() const {
  const PlayerCountManager* settings = PlayerCountManager::instance.get();
  return PlayerSelection::ShownAs(seat, Players(), settings && settings->botEnabled, settings ? settings->minPlayersBotFillCount : 0);
}

void MenuSeatCheck::HandlePress(const engine::SeatPress& press) {
  // A bot's seat is nobody's to check.
  if (press.seat != seat || Kind() != PlayerSelection::SeatShown::Human) return;
  engine::Entity* shown = figure.get();
  engine::Animator* animator = shown ? shown->GetComponent<engine::Animator>() : nullptr;
  // Without an animator the press is dropped whole, so "Ready!" does not appear either.
  if (!animator) return;
  animator->Play(kHopState);
  // Each accepted press restarts the full 1.5 seconds, measured in real time so that the text runs
  // out even while scaled time stands still.
  readyUntilSeconds_ = runtime().time().RealTime() + kReadySeconds;
}

void MenuSeatCheck::Update() {
  const int players = Players();
  // Devices claim human seats in the menu already, so a pad's press shows
  // on its seat.
  engine::SeatRegistry& seats = runtime().seats();
  // Only the component of seat 0 passes the count on, and only when it differs, so the seats do
  // not repeat one another's work.
  if (seat == 0 && seats.HumanSeats() != players) seats.SetHumanSeats(players);

  const PlayerSelection::SeatShown kind = Kind();
  std::string name;
  std::string key;
  switch (kind) {
    case PlayerSelection::SeatShown::Human:
      // Seats count from 0 but names from 1: seat 2 shows "P3".
      name = "P" + std::to_string(seat + 1);
      if (const std::optional<engine::DeviceId> device = seats.DeviceOfSeat(seat)) {
        key = device->kind == engine::DeviceKind::Remote ? "Phone" : "Pad";
      } else {
        key = engine::KeyName(seats.SeatKey(seat));
      }
      break;
    case PlayerSelection::SeatShown::Bot:
      name = "Bot";
      break;
    case PlayerSelection::SeatShown::Empty:
      break;
  }
  if (kind == PlayerSelection::SeatShown::Human && runtime().time().RealTime() < readyUntilSeconds_) key = "Ready!";
  const engine::Entity* shown = figure.get();
  const engine::Animator* animator = shown ? shown->GetComponent<engine::Animator>() : nullptr;
  // This check comes last so that it also clears a "Bot" or "Ready!" set above.
  if (animator && animator->CurrentState() == kEntranceState && animator->StateTimeSeconds() < entranceLandsSeconds) {
    name.clear();
    key.clear();
  }
  if (engine::TextLabel* label = nameLabel.get()) label->text = name;
  if (engine::TextLabel* label = keyLabel.get()) label->text = key;
}

}  // namespace game
