#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/remote/PhoneLink.h"

namespace engine::remote {

// A phone link in memory for the seat logic's tests: the test plays the
// phones (hello, press, ping, close) on a clock it moves by hand, and reads
// what the game told each connection. The real transport has its own tests
// over loopback.
class ScriptedPhoneLink : public PhoneLink {
 public:
  double nowSeconds = 100.0;
  PhoneLinkStats stats;
  struct Sent {
    uint64_t connection = 0;
    nlohmann::json message;
  };
  std::vector<Sent> sent;
  std::vector<uint64_t> closed;

  void Hello(uint64_t connection, const std::string& token = {}) { Push(PhoneEvent::Kind::Hello, connection, token); }
  void Press(uint64_t connection) { Push(PhoneEvent::Kind::Press, connection); }
  void Ping(uint64_t connection) { Push(PhoneEvent::Kind::Ping, connection); }
  void Drop(uint64_t connection) { Push(PhoneEvent::Kind::Closed, connection); }

  // What the game sent to a connection, oldest first.
  std::vector<nlohmann::json> To(uint64_t connection) const {
    std::vector<nlohmann::json> out;
    for (const Sent& s : sent) {
      if (s.connection == connection) out.push_back(s.message);
    }
    return out;
  }
  // The last message of a kind sent to a connection, or null.
  nlohmann::json Last(uint64_t connection, const std::string& kind) const {
    nlohmann::json found;
    for (const Sent& s : sent) {
      if (s.connection == connection && s.message.value("t", "") == kind) found = s.message;
    }
    return found;
  }
  bool WasClosed(uint64_t connection) const { return std::find(closed.begin(), closed.end(), connection) != closed.end(); }

  void Poll(std::vector<PhoneEvent>& out) override {
    for (PhoneEvent& e : pending_) out.push_back(std::move(e));
    pending_.clear();
  }
  void Send(uint64_t connection, std::string text) override { sent.push_back({connection, nlohmann::json::parse(text)}); }
  void Close(uint64_t connection) override { closed.push_back(connection); }
  double NowSeconds() const override { return nowSeconds; }
  PhoneLinkStats Stats() const override { return stats; }

 private:
  void Push(PhoneEvent::Kind kind, uint64_t connection, const std::string& token = {}) {
    pending_.push_back({kind, connection, token, nowSeconds});
  }
  std::vector<PhoneEvent> pending_;
};

}  // namespace engine::remote
