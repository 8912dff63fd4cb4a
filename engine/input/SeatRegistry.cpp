/*
 * Keeps track of which device presses which seat and passes presses on in order. A connected
 * gamepad or remote is either holding one seat or in the waiting list, and changes that free or
 * open seats end in SeatWaitingDevices. The Press methods settle the seat at once and queue the
 * result, so a later change of holder does not move a press already queued. Deliver then records
 * each press and raises the event.
 */
#include "engine/input/SeatRegistry.h"

#include <algorithm>

namespace engine {

namespace {

// Only these kinds take a seat by connecting; Connect turns the others away.
bool Claims(DeviceKind kind) { return kind == DeviceKind::Gamepad || kind == DeviceKind::Remote; }

}  // namespace

const std::array<Key, SeatRegistry::kSeatCount>& SeatRegistry::DefaultKeys() {
  static const std::array<Key, kSeatCount> keys = {Key::Q, Key::R, Key::U, Key::P, Key::RightBracket,
                                                   Key::Z, Key::C, Key::B, Key::M, Key::Slash};
  return keys;
}

SeatRegistry::SeatRegistry() : keys_(DefaultKeys()) {}

void SeatRegistry::SetHumanSeats(int count) {
  humanSeats_ = std::clamp(count, 0, kSeatCount);
  // Seats that are no longer human hand their devices back to the queue.
  for (int seat = humanSeats_; seat < kSeatCount; ++seat) {
    if (holders_[seat]) {
      // A device that loses its seat goes to the front, ahead of those already waiting.
      waiting_.insert(waiting_.begin(), *holders_[seat]);
      holders_[seat].reset();
      // The away mark belongs to the holder. Left set, it would silence the next device to take
      // this seat.
      away_[seat] = false;
    }
  }
  SeatWaitingDevices();
}

Key SeatRegistry::SeatKey(int seat) const { return ValidSeat(seat) ? keys_[seat] : Key::None; }

void SeatRegistry::SetSeatKey(int seat, Key key) {
  if (ValidSeat(seat)) keys_[seat] = key;
}

int SeatRegistry::SeatOfKey(Key key) const {
  if (key == Key::None) return -1;
  for (int seat = 0; seat < kSeatCount; ++seat) {
    // The search ends at the first seat with this key, so a key given to two seats answers for the
    // lower one only.
    if (keys_[seat] == key) return DevicePresses(seat) ? -1 : seat;
  }
  return -1;
}

int SeatRegistry::Connect(DeviceId device) {
  if (!Claims(device.kind)) return -1;
  const int known = SeatOfDevice(device);
  if (known >= 0) return known;
  if (std::find(waiting_.begin(), waiting_.end(), device) != waiting_.end()) return -1;
  waiting_.push_back(device);
  // A newcomer joins the end of the list even when a seat is free, so one routine does all the
  // seating. The lookup below then gives its seat, or -1 if it still waits.
  SeatWaitingDevices();
  return SeatOfDevice(device);
}

void SeatRegistry::Disconnect(DeviceId device) {
  std::erase(waiting_, device);
  for (int seat = 0; seat < kSeatCount; ++seat) {
    if (holders_[seat] && *holders_[seat] == device) {
      holders_[seat].reset();
      away_[seat] = false;
    }
  }
  SeatWaitingDevices();
}

void SeatRegistry::SeatWaitingDevices() {
  // Seats are walked upwards and devices taken from the front, so the lowest free seat goes to the
  // first in line. A seat whose holder is away still counts as held.
  for (int seat = 0; seat < humanSeats_ && !waiting_.empty(); ++seat) {
    if (holders_[seat]) continue;
    holders_[seat] = waiting_.front();
    waiting_.erase(waiting_.begin());
  }
}

int SeatRegistry::SeatOfDevice(DeviceId device) const {
  for (int seat = 0; seat < kSeatCount; ++seat) {
    if (holders_[seat] && *holders_[seat] == device) return seat;
  }
  return -1;
}

std::optional<DeviceId> SeatRegistry::DeviceOfSeat(int seat) const {
  // The range check must come first, since DevicePresses indexes the arrays without one.
  return ValidSeat(seat) && DevicePresses(seat) ? holders_[seat] : std::nullopt;
}

void SeatRegistry::SetAway(DeviceId device, bool away) {
  const int seat = SeatOfDevice(device);
  if (seat >= 0) away_[seat] = away;
}

bool SeatRegistry::IsAway(DeviceId device) const {
  const int seat = SeatOfDevice(device);
  return seat >= 0 && away_[seat];
}

void SeatRegistry::Queue(int seat, DeviceId device, double timeSeconds) {
  queue_.push_back({seat, device, timeSeconds});
}

bool SeatRegistry::PressKey(Key key, double timeSeconds) {
  const int seat = SeatOfKey(key);
  if (seat < 0) return false;
  Queue(seat, {DeviceKind::Keyboard, static_cast<int>(key)}, timeSeconds);
  return true;
}

bool SeatRegistry::PressScreenButton(int seat, double timeSeconds) {
  if (!ValidSeat(seat) || DevicePresses(seat)) return false;
  Queue(seat, {DeviceKind::ScreenButton, seat}, timeSeconds);
  return true;
}

bool SeatRegistry::PressDevice(DeviceId device, double timeSeconds) {
  const int seat = SeatOfDevice(device);
  // While a device is away the key and the screen button press its seat, so its own presses are
  // refused until SetAway brings it back.
  if (seat < 0 || away_[seat]) return false;
  Queue(seat, device, timeSeconds);
  return true;
}

bool SeatRegistry::PressSeat(int seat, double timeSeconds) {
  // Holders and the human seat count are not consulted: code can press a seat that a gamepad holds
  // or that no person plays.
  if (!ValidSeat(seat)) return false;
  Queue(seat, {DeviceKind::Script, 0}, timeSeconds);
  return true;
}

void SeatRegistry::Deliver() {
  if (queue_.empty()) return;
  std::vector<SeatPress> due;
  // Listeners may queue presses while the event is raised; the swap keeps those out of this loop.
  due.swap(queue_);
  for (const SeatPress& press : due) {
    // Time and count are updated before the event, so a listener that asks for them already sees
    // this press.
    lastPress_[press.seat] = press.timeSeconds;
    delivered_[press.seat] += 1;
    onSeatPressed.Raise(press);
  }
}

std::optional<double> SeatRegistry::LastPressSeconds(int seat) const {
  return ValidSeat(seat) ? lastPress_[seat] : std::nullopt;
}

uint64_t SeatRegistry::DeliveredCount(int seat) const { return ValidSeat(seat) ? delivered_[seat] : 0; }

}  // namespace engine
