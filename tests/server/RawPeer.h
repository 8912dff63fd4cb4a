#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <msgpack.hpp>

#include "server/protocol/MessageWriter.h"
#include "server/protocol/Messages.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace nettest {

// A bare ENet peer that speaks the wire protocol byte by byte, so that tests
// can send what no well-behaved client would.
// A valid procedure call on the view of exactly the given size in bytes
// (from about 30 up to 164,000), its arguments int arrays.
std::vector<std::uint8_t> CallOfSize(std::size_t bytes, net::protocol::ViewId viewId);

class RawPeer {
 public:
  RawPeer();
  ~RawPeer();
  RawPeer(const RawPeer&) = delete;
  RawPeer& operator=(const RawPeer&) = delete;

  // Starts connecting to the loopback port with the given ENet connect data.
  bool Connect(std::uint16_t port, std::uint32_t connectData = net::protocol::kConnectMagic);
  // Drops the connection at once, as a crashed client would.
  void Close();
  // Receives and decodes whatever has arrived; sends what is queued.
  void Service();

  void SendBytes(std::span<const std::uint8_t> bytes,
                 std::uint8_t channel = net::protocol::kReliableChannel, bool reliable = true);
  // Encodes into the writer first, then call this.
  void SendWriter(std::uint8_t channel = net::protocol::kReliableChannel, bool reliable = true);
  net::protocol::MessageWriter& Writer() {
    writer.Clear();
    return writer;
  }

  template <typename T>
  std::size_t Count() const {
    std::size_t n = 0;
    for (const auto& e : events) n += std::holds_alternative<T>(e) ? 1 : 0;
    return n;
  }
  template <typename T>
  const T* Last() const {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (const T* e = std::get_if<T>(&*it)) return e;
    }
    return nullptr;
  }

  bool connected = false;
  bool disconnected = false;
  std::uint32_t disconnectData = 0;
  std::vector<net::protocol::ServerEvent> events;
  std::size_t undecodable = 0;

 private:
  ENetHost* host = nullptr;  // owned
  ENetPeer* peer = nullptr;  // owned by host
  msgpack::zone zone;
  net::protocol::MessageWriter writer;
};

}  // namespace nettest
