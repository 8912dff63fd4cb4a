#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::remote {

// What a phone's connection brings to the main thread, already checked for
// size, kind and rate by the transport.
struct PhoneEvent {
  enum class Kind { Hello, Press, Ping, Closed };
  Kind kind = Kind::Ping;
  uint64_t connection = 0;  // the transport's own number, never reused
  std::string token;        // Hello: the phone's token, or empty
  double timeSeconds = 0.0; // when it arrived, on the link's clock
};

// What the transport refused, counted since it started.
struct PhoneLinkStats {
  uint64_t wrongJoinCode = 0;     // page or socket asked for with another code
  uint64_t refusedConnections = 0;  // too many sockets open at once
  uint64_t floodDropped = 0;      // messages over a phone's rate
  uint64_t badDropped = 0;        // too long, binary, fragmented, not a known message
  uint64_t queueDropped = 0;      // the main thread's queue was full
  uint64_t notFound = 0;          // asked for a file that is not the page's
};

// How the game reaches the phones: a transport that runs on threads of its
// own and hands over its events when asked. Every call comes from the main
// thread.
class PhoneLink {
 public:
  virtual ~PhoneLink() = default;
  // Moves every event that came since the last call to `out`, oldest first.
  virtual void Poll(std::vector<PhoneEvent>& out) = 0;
  // Queues a text message for a connection; nothing for one that has gone.
  virtual void Send(uint64_t connection, std::string text) = 0;
  // Ends a connection after what was queued for it is sent.
  virtual void Close(uint64_t connection) = 0;
  // The clock events are stamped with, in seconds.
  virtual double NowSeconds() const = 0;
  virtual PhoneLinkStats Stats() const = 0;
};

// Where phones join: the page's address with the join code in it, and the
// same address as a QR code (modules row by row from the top, 1 = dark).
struct JoinInfo {
  std::string url;
  int qrModulesPerSide = 0;
  std::vector<uint8_t> qrModules;
};

}  // namespace engine::remote
