#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// A room service announced on the local network.
struct LanService {
  std::string host;        // the address the announcement came from
  std::uint16_t port = 0;  // the service's port there
};

// The UDP port on which games announce a room service and listen for one.
inline constexpr std::uint16_t kLanAnnouncePort = 47777;

// The announcement datagram for a service on a port, and its parser. The
// parser accepts exactly what the formatter writes (same protocol version,
// a port of 1 to 65535) and nothing else.
std::string FormatLanAnnouncement(std::uint16_t servicePort);
std::optional<std::uint16_t> ParseLanAnnouncement(std::string_view datagram);

// Tells the local network, once a second, that a room service runs on this
// machine: a broadcast on every interface that has one, and on loopback for
// other copies of the game on this machine. Poll it from the main thread.
class LanAnnouncer {
 public:
  LanAnnouncer() = default;
  ~LanAnnouncer();
  LanAnnouncer(const LanAnnouncer&) = delete;
  LanAnnouncer& operator=(const LanAnnouncer&) = delete;

  // False (with a reason) when no socket could be made.
  bool Start(std::uint16_t servicePort, std::uint16_t announcePort = kLanAnnouncePort, std::string* error = nullptr);
  void Stop();
  bool IsRunning() const { return socket_ >= 0; }
  // Sends when a second has passed since the last announcement.
  void Poll(double nowSeconds);
  std::uint64_t Sent() const { return sent_; }

 private:
  void SendNow();

  int socket_ = -1;  // owned
  std::uint16_t servicePort_ = 0;
  std::uint16_t announcePort_ = kLanAnnouncePort;
  double nextSeconds_ = 0.0;
  std::uint64_t sent_ = 0;
};

// Listens for announcements. Several copies of the game on one machine can
// listen at once. Poll it from the main thread; datagrams that are not an
// announcement are counted and dropped.
class LanFinder {
 public:
  LanFinder() = default;
  ~LanFinder();
  LanFinder(const LanFinder&) = delete;
  LanFinder& operator=(const LanFinder&) = delete;

  // Port 0 picks a free one (tests); Port() tells which.
  bool Open(std::uint16_t announcePort = kLanAnnouncePort, std::string* error = nullptr);
  void Close();
  bool IsOpen() const { return socket_ >= 0; }
  std::uint16_t Port() const { return port_; }
  // Every service heard since the last call, first heard first, each once.
  std::vector<LanService> Poll();
  std::uint64_t Refused() const { return refused_; }

 private:
  int socket_ = -1;  // owned
  std::uint16_t port_ = 0;
  std::uint64_t refused_ = 0;
};

}  // namespace net
