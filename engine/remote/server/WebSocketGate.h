#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <thread>

namespace engine::remote {

// A WebSocket frame's header as its first bytes give it: 2 bytes, the
// 16- or 64-bit length when the 7-bit one says 126 or 127, then the 4-byte
// masking key when the mask bit is set.
struct FrameHeader {
  size_t headerBytes = 0;  // 2 to 14
  uint64_t payloadBytes = 0;
};
// The header at the start of `bytes`, or nothing while some of it has not come.
std::optional<FrameHeader> ReadFrameHeader(std::span<const uint8_t> bytes);

// Stands on the phones' port in front of civetweb. civetweb reads a whole
// WebSocket frame into memory before it hands the frame over, and has no
// limit of its own below about 2 GB: a client on the network could make the
// game hold as many bytes as it cares to send. So every connection comes
// here first and is passed through to civetweb on loopback as it is, with
// one exception: once civetweb has taken a socket (its answer is "101"),
// the client's frames are read header first, and a connection whose frame
// announces more than `maxFramePayloadBytes` is closed before a byte of
// that frame's payload reaches civetweb. The gate itself holds a few
// kilobytes per connection at most.
//
// One thread of its own serves every connection. Everything here is called
// from the thread that owns the gate.
class WebSocketGate {
 public:
  struct Options {
    int innerPort = 0;  // civetweb's, on 127.0.0.1
    uint64_t maxFramePayloadBytes = 256;
    // Connections at once; more are closed as they arrive. civetweb's own
    // listen backlog must be larger, so a connection inward never waits.
    int maxConnections = 64;
    // Both run on the gate's thread.
    std::function<void()> onFrameRefused;
    std::function<void()> onConnectionRefused;
  };

  WebSocketGate() = default;
  ~WebSocketGate();
  WebSocketGate(const WebSocketGate&) = delete;
  WebSocketGate& operator=(const WebSocketGate&) = delete;

  // Takes the port: "7780" (every IPv4 address) or an address and port
  // ("127.0.0.1:0", 0 for any free port). False with the reason when it
  // cannot. Connections wait in the backlog until Start.
  bool Listen(const std::string& listen, std::string* error);
  int Port() const { return port_; }
  // Starts passing connections through to civetweb.
  void Start(Options options);
  // Closes every connection and the port, and joins the thread. Idempotent.
  void Stop();

 private:
  struct Link;
  void Run();

  Options options_;
  int listener_ = -1;
  int port_ = 0;
  int wakeRead_ = -1;   // a byte here tells the thread to stop
  int wakeWrite_ = -1;
  std::thread thread_;
};

}  // namespace engine::remote
