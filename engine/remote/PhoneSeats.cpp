/*
 * Ties phone connections to seats in the registry. Pump drives it all: it applies the link's
 * events in order, then drops silent phones, frees seats whose wait ran out, sends changed seats
 * and sums up refusals. A Phone record outlives its connection; while connection is 0 the phone is
 * away, but its device and token stay, so OnHello can hand the same seat back. Event times and
 * NowSeconds must come from the same clock, because Pump subtracts one from the other.
 */
#include "engine/remote/PhoneSeats.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Log.h"
#include "engine/remote/JoinCode.h"

namespace engine::remote {

namespace {

std::string Message(const nlohmann::json& j) { return j.dump(); }

// The link's counters are running totals, so the line gets the growth since the last report: 7 now
// and 4 before adds "3 malformed messages", and no growth adds nothing.
void AppendCount(std::string& line, uint64_t now, uint64_t before, const char* what) {
  if (now == before) return;
  if (!line.empty()) line += ", ";
  line += std::to_string(now - before) + " " + what;
}

}  // namespace

PhoneSeats::PhoneSeats(SeatRegistry& seats, Log& log) : seats_(seats), log_(log) {}

void PhoneSeats::Attach(PhoneLink* link, JoinInfo join) {
  // Devices are released before the list is cleared, since the records are what names them to the
  // registry.
  for (Phone& phone : phones_) seats_.Disconnect(phone.device);
  phones_.clear();
  events_.clear();
  link_ = link;
  join_ = link ? std::move(join) : JoinInfo{};
  // Starting from the link's present totals keeps refusals from before the attachment out of the
  // log.
  loggedStats_ = link ? link->Stats() : PhoneLinkStats{};
}

// Seats count from 0 and names from 1, so seat 3 reads "P4".
std::string PhoneSeats::SeatName(const Phone& phone) const {
  const int seat = seats_.SeatOfDevice(phone.device);
  return seat >= 0 ? "P" + std::to_string(seat + 1) : "a waiting phone";
}

PhoneSeats::Phone* PhoneSeats::ByConnection(uint64_t connection) {
  // Every away phone has connection 0, so without this check a lookup of 0 would find one of them.
  if (connection == 0) return nullptr;
  for (Phone& phone : phones_) {
    if (phone.connection == connection) return &phone;
  }
  return nullptr;
}

PhoneSeats::Phone* PhoneSeats::ByToken(const std::string& token) {
  if (token.empty()) return nullptr;
  for (Phone& phone : phones_) {
    if (SameSecret(token, phone.token)) return &phone;
  }
  return nullptr;
}

void PhoneSeats::Pump() {
  if (!link_) return;
  // Cleared first because the same buffer serves every frame; leftovers would be acted on twice.
  events_.clear();
  link_->Poll(events_);
  for (const PhoneEvent& e : events_) {
    switch (e.kind) {
      case PhoneEvent::Kind::Hello: OnHello(e); break;
      case PhoneEvent::Kind::Press:
        if (Phone* phone = ByConnection(e.connection)) {
          phone->lastHeardSeconds = e.timeSeconds;
          seats_.PressDevice(phone->device, e.timeSeconds);
        }
        break;
      case PhoneEvent::Kind::Ping:
        if (Phone* phone = ByConnection(e.connection)) phone->lastHeardSeconds = e.timeSeconds;
        break;
      case PhoneEvent::Kind::Closed:
        // When a newer page has replaced this connection, the phone already carries the newer id,
        // so the late close finds nobody and the seat is not marked away.
        if (Phone* phone = ByConnection(e.connection)) OnGone(*phone, e.timeSeconds, "dropped");
        break;
    }
  }

  const double now = link_->NowSeconds();
  for (Phone& phone : phones_) {
    // Heard last at 10.0, a phone still counts at 14.0 and is dropped just after. OnGone zeroes
    // the connection, so the socket's own Closed event later matches no phone.
    if (phone.connection != 0 && now - phone.lastHeardSeconds > kSilentSeconds) {
      link_->Close(phone.connection);
      OnGone(phone, now, "went silent");
    }
  }
  std::erase_if(phones_, [&](const Phone& phone) {
    // Away since 100.0, a phone is kept at 159.9 and removed at 160.0.
    if (phone.connection != 0 || now - phone.awaySinceSeconds < kKeepSeatSeconds) return false;
    // Logged before Disconnect, while the registry can still tell the phone's seat.
    log_.Info("phones: " + SeatName(phone) + "'s phone did not come back within " +
              std::to_string(static_cast<int>(kKeepSeatSeconds)) + " s; its seat is free");
    seats_.Disconnect(phone.device);
    return true;
  });
  for (Phone& phone : phones_) {
    if (phone.connection != 0) SendSeat(phone);
  }
  LogRefusals(now);
}

void PhoneSeats::OnHello(const PhoneEvent& e) {
  if (ByConnection(e.connection)) return;  // one hello per connection; the transport counts the rest
  // Tokens are tried before the phone limit, so a returning phone gets in even when the list is
  // full.
  if (Phone* phone = ByToken(e.token)) {
    if (phone->connection != 0) {
      // The same phone again (a reload, a second tab): the newer page wins
      // and the older one is told, so the two do not take turns.
      link_->Send(phone->connection, Message({{"t", "replaced"}}));
      link_->Close(phone->connection);
    } else {
      log_.Info("phones: " + SeatName(*phone) + "'s phone is back");
    }
    phone->connection = e.connection;
    phone->lastHeardSeconds = e.timeSeconds;
    // Forgetting what was sent makes SendSeat tell the new page its seat even if nothing changed.
    phone->seatSent = -2;
    seats_.SetAway(phone->device, false);
    link_->Send(e.connection, Message({{"t", "welcome"}, {"token", phone->token}}));
    SendSeat(*phone);
    return;
  }
  // Away phones count here too, as their seats are still held for them.
  if (PhoneCount() >= kMaxPhones) {
    link_->Send(e.connection, Message({{"t", "full"}}));
    link_->Close(e.connection);
    log_.Info("phones: a phone was turned away, every seat has one");
    return;
  }
  Phone phone;
  phone.token = MakePhoneToken();
  phone.device = {DeviceKind::Remote, nextDeviceId_++};
  phone.connection = e.connection;
  phone.lastHeardSeconds = e.timeSeconds;
  // The device stays in the registry while the listeners of seatWanted run, so a seat they open
  // can go to it; asking for its seat again shows whether that happened.
  if (seats_.Connect(phone.device) < 0) {
    seatWanted.Raise();
    if (seats_.SeatOfDevice(phone.device) < 0) {
      // This phone never reaches phones_, so no later step would release its device.
      seats_.Disconnect(phone.device);
      link_->Send(e.connection, Message({{"t", "full"}}));
      link_->Close(e.connection);
      log_.Info("phones: a phone was turned away, every human seat is taken");
      return;
    }
  }
  log_.Info("phones: a phone joined as " + SeatName(phone));
  link_->Send(e.connection, Message({{"t", "welcome"}, {"token", phone.token}}));
  phones_.push_back(std::move(phone));
  // Called on the stored record, not the moved-from local, so that seatSent and lookSent are
  // remembered for the next frame.
  SendSeat(phones_.back());
}

// Keeps the record and its token; only the connection goes, and the 60 seconds start at
// nowSeconds.
void PhoneSeats::OnGone(Phone& phone, double nowSeconds, const char* why) {
  phone.connection = 0;
  phone.awaySinceSeconds = nowSeconds;
  seats_.SetAway(phone.device, true);
  log_.Info("phones: " + SeatName(phone) + "'s phone " + why + "; the seat waits " +
            std::to_string(static_cast<int>(kKeepSeatSeconds)) + " s for it and plays with its key meanwhile");
}

void PhoneSeats::SendSeat(Phone& phone) {
  const int seat = seats_.SeatOfDevice(phone.device);
  const SeatLook look = seat >= 0 ? looks_[static_cast<size_t>(seat)] : SeatLook{};
  // Pump calls this every frame for each connected phone, so a message goes out only on a change:
  // a score going from 3 to 4 sends the seat once, with label and colour.
  if (seat == phone.seatSent && look == phone.lookSent) return;
  phone.seatSent = seat;
  phone.lookSent = look;
  nlohmann::json j = {{"t", "seat"}, {"seat", seat}};
  if (seat >= 0) {
    j["label"] = look.label;
    j["color"] = look.color;
    j["score"] = look.score;
  }
  link_->Send(phone.connection, Message(j));
}

void PhoneSeats::SetSeatLook(int seat, SeatLook look) {
  // A seat out of range is ignored; a valid look is only stored here and reaches the phone with
  // the next Pump.
  if (seat < 0 || seat >= SeatRegistry::kSeatCount) return;
  looks_[static_cast<size_t>(seat)] = std::move(look);
}

bool PhoneSeats::SeatHasPhone(int seat) const {
  for (const Phone& phone : phones_) {
    if (phone.connection != 0 && seats_.SeatOfDevice(phone.device) == seat) return true;
  }
  return false;
}

void PhoneSeats::LogRefusals(double nowSeconds) {
  if (nowSeconds - lastRefusalLogSeconds_ < kRefusalLogSeconds) return;
  const PhoneLinkStats now = link_->Stats();
  std::string line;
  AppendCount(line, now.wrongJoinCode, loggedStats_.wrongJoinCode, "with a wrong join code");
  AppendCount(line, now.refusedConnections, loggedStats_.refusedConnections, "connections over the limit");
  AppendCount(line, now.floodDropped, loggedStats_.floodDropped, "messages over a phone's rate");
  AppendCount(line, now.badDropped, loggedStats_.badDropped, "malformed messages");
  AppendCount(line, now.queueDropped, loggedStats_.queueDropped, "messages over the queue's size");
  AppendCount(line, now.notFound, loggedStats_.notFound, "requests for unknown files");
  // With nothing to report, neither the baseline nor the time moves, so the next refusal can be
  // logged at once. Refusals inside the 2 seconds after a line stay in the difference and appear
  // in the next one.
  if (line.empty()) return;
  log_.Error("phones: refused " + line);
  loggedStats_ = now;
  lastRefusalLogSeconds_ = nowSeconds;
}

}  // namespace engine::remote
