#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/input/SeatRegistry.h"
#include "engine/remote/PhoneLink.h"

namespace engine {
class Log;
}

namespace engine::remote {

// Phones as seat devices, on the main thread. A phone that says hello takes
// the lowest free human seat through the seat registry, like a gamepad; when
// none is free it raises `seatWanted`, so the game may open one more human
// seat, and is turned away when that does not help. The phone keeps a token
// that wins its seat back: a phone that drops (its screen locks, the Wi-Fi
// goes) is away for up to kKeepSeatSeconds, while the seat plays with its
// key and on-screen button, then the seat is given up. At most one
// connection per phone and so per seat: a newer one with the same token
// replaces the older.
//
// The game tells what each seat looks like (label, colour, score) and the
// phones hear of every change.
class PhoneSeats {
 public:
  static constexpr double kKeepSeatSeconds = 60.0;
  // A connected phone that says nothing for this long (the page pings once a
  // second) counts as dropped, even while its socket looks open.
  static constexpr double kSilentSeconds = 4.0;
  // Never more phones than seats, so a crowd cannot fill the memory.
  static constexpr int kMaxPhones = SeatRegistry::kSeatCount;
  // Lines about refused input are summed up at most this often.
  static constexpr double kRefusalLogSeconds = 2.0;

  struct SeatLook {
    std::string label;  // "P4"
    std::string color;  // "#RRGGBB"
    int score = 0;
    bool operator==(const SeatLook&) const = default;
  };

  // The registry and the log belong to the runtime that owns this.
  PhoneSeats(SeatRegistry& seats, Log& log);
  PhoneSeats(const PhoneSeats&) = delete;
  PhoneSeats& operator=(const PhoneSeats&) = delete;

  // Starts listening to a transport; the link must outlive its attachment.
  // nullptr detaches: every phone gives its seat up.
  void Attach(PhoneLink* link, JoinInfo join);
  bool Active() const { return link_ != nullptr; }
  // Where phones join; empty while nothing is attached.
  const JoinInfo& Join() const { return join_; }

  // Takes the link's events and acts on them: seats, presses (queued in the
  // seat registry for this frame), drops, and what the phones are told.
  // The runtime calls it at the start of every frame.
  void Pump();

  void SetSeatLook(int seat, SeatLook look);
  // A phone is connected to the seat now (not away).
  bool SeatHasPhone(int seat) const;
  // Phones that hold a seat or wait for one, connected or away.
  int PhoneCount() const { return static_cast<int>(phones_.size()); }

  // A phone found no free human seat; a listener may open one (the seat
  // registry's SetHumanSeats) before the call returns.
  Event<> seatWanted;

 private:
  struct Phone {
    std::string token;
    DeviceId device;
    uint64_t connection = 0;  // 0: away
    double lastHeardSeconds = 0.0;
    double awaySinceSeconds = 0.0;
    int seatSent = -2;        // nothing sent yet
    SeatLook lookSent;
  };

  void OnHello(const PhoneEvent& e);
  void OnGone(Phone& phone, double nowSeconds, const char* why);
  Phone* ByConnection(uint64_t connection);
  Phone* ByToken(const std::string& token);
  void SendSeat(Phone& phone);
  void LogRefusals(double nowSeconds);
  std::string SeatName(const Phone& phone) const;

  SeatRegistry& seats_;  // owned by the runtime
  Log& log_;             // owned by the runtime
  PhoneLink* link_ = nullptr;  // not owned
  JoinInfo join_;
  std::vector<Phone> phones_;
  std::array<SeatLook, SeatRegistry::kSeatCount> looks_{};
  int nextDeviceId_ = 1;
  std::vector<PhoneEvent> events_;
  PhoneLinkStats loggedStats_;
  double lastRefusalLogSeconds_ = -1e9;
};

}  // namespace engine::remote
