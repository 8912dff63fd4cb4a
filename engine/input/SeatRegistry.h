#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Event.h"
#include "engine/input/Keys.h"

namespace engine {

// Every kind of device that can press a seat. Keys and on-screen buttons
// belong to their seat for good; a gamepad or a remote (a phone) claims a
// human seat while it is connected. Script presses come from code: the
// autoplayer, demos and tests.
enum class DeviceKind { Keyboard, ScreenButton, Gamepad, Remote, Script };

struct DeviceId {
  DeviceKind kind = DeviceKind::Script;
  int id = 0;  // the pad's or remote's own number; unused for keys and buttons
  bool operator==(const DeviceId&) const = default;
};

struct SeatPress {
  int seat = 0;
  DeviceId device;
  double timeSeconds = 0.0;  // when the device reported it, on the caller's clock
};

// The one map from input devices to seats. Devices report presses here, the
// registry queues them with their time and delivers them in order when the
// runtime starts its next frame, before that frame's physics steps; nothing
// queued is ever dropped. The seat's control hears `onSeatPressed`, never a
// device, so a new kind of device needs no change in the game.
//
// While a gamepad or remote holds a seat, that seat's key and on-screen
// button are set aside; when the device goes, they press the seat again. A
// remote that drops for a while (a phone's screen locks) can be marked away:
// it keeps its seat, which no other device takes, while the key and the
// button press the seat as if it had none.
class SeatRegistry {
 public:
  static constexpr int kSeatCount = 10;
  // The default key of each seat, spread over the keyboard so that people
  // sitting round it do not share a cluster: seats 1 to 5 along the top
  // letter row, seats 6 to 10 along the bottom one.
  static const std::array<Key, kSeatCount>& DefaultKeys();

  SeatRegistry();

  // Seats 0 to count - 1 are played by people and may take a device.
  // Waiting devices take the seats that a larger count opens up.
  void SetHumanSeats(int count);
  int HumanSeats() const { return humanSeats_; }

  Key SeatKey(int seat) const;
  void SetSeatKey(int seat, Key key);
  // The seat a key presses, or -1 (not a seat key, or its seat is held by a
  // device).
  int SeatOfKey(Key key) const;

  // A gamepad or remote arrives: it takes the lowest human seat that no
  // device holds and returns it, or waits (-1) until one is free. A device
  // already known keeps what it has.
  int Connect(DeviceId device);
  // The device goes; its seat falls back to the key and the on-screen
  // button, or to the device that has waited longest.
  void Disconnect(DeviceId device);
  // The seat a device presses, or -1 (waiting, unknown, or a key or button).
  int SeatOfDevice(DeviceId device) const;
  // The gamepad or remote pressing the seat, if any (one that is away is not).
  std::optional<DeviceId> DeviceOfSeat(int seat) const;
  // A device that holds a seat steps away from it or comes back; nothing for
  // a device without a seat.
  void SetAway(DeviceId device, bool away);
  bool IsAway(DeviceId device) const;

  // Queue a press; false (and nothing queued) when the device presses no seat.
  bool PressKey(Key key, double timeSeconds);
  bool PressScreenButton(int seat, double timeSeconds);
  bool PressDevice(DeviceId device, double timeSeconds);
  // A press from code for any seat 0 to 9.
  bool PressSeat(int seat, double timeSeconds);

  size_t QueuedCount() const { return queue_.size(); }
  // Raises `onSeatPressed` for every queued press, oldest first. Presses
  // queued by a listener wait for the next delivery.
  void Deliver();
  Event<const SeatPress&> onSeatPressed;

  // Time of the seat's last delivered press, or nothing yet.
  std::optional<double> LastPressSeconds(int seat) const;
  // Presses delivered since the registry was made, per seat.
  uint64_t DeliveredCount(int seat) const;

 private:
  static bool ValidSeat(int seat) { return seat >= 0 && seat < kSeatCount; }
  // A device holds the seat and presses it (it is not away).
  bool DevicePresses(int seat) const { return holders_[seat].has_value() && !away_[seat]; }
  void Queue(int seat, DeviceId device, double timeSeconds);
  void SeatWaitingDevices();

  int humanSeats_ = 0;
  std::array<Key, kSeatCount> keys_{};
  std::array<std::optional<DeviceId>, kSeatCount> holders_{};
  std::array<bool, kSeatCount> away_{};  // the holder keeps the seat but does not press it
  std::vector<DeviceId> waiting_;  // connected devices without a seat, oldest first
  std::vector<SeatPress> queue_;
  std::array<std::optional<double>, kSeatCount> lastPress_{};
  std::array<uint64_t, kSeatCount> delivered_{};
};

}  // namespace engine
