/*
 * Builds calls of an exact size and drives a single ENet connection by hand. Connect only starts
 * the handshake; Service, called repeatedly, completes it, notes connection changes in flags and
 * appends each decoded event to the list that Count and Last search. Sending queues a packet,
 * which the next Service flushes.
 */
#include "server/RawPeer.h"

#include <enet/enet.h>

namespace nettest {

std::vector<std::uint8_t> CallOfSize(std::size_t bytes, net::protocol::ViewId viewId) {
  namespace proto = net::protocol;
  // An int array of c elements, b of them large, takes its header (1 byte
  // up to 15 elements, else 3), then 1 byte per small and 5 per large one.
  constexpr std::size_t kLargest = 5 * proto::kMaxIntArrayLength;
  proto::MessageWriter w;
  proto::EncodeRpc(w, viewId, 0, "Sized", proto::RpcTarget::Others, false, 0, {});
  // The sizes are unsigned, so bytes must be at least the size of the call's head encoded above.
  std::size_t left = bytes - w.Size();
  std::size_t values = 0;
  // Full arrays are written while more than one of them would still be left over, and one value is
  // held back for the last array, which makes up the exact remainder.
  while (left > 3 + kLargest && values + 1 < proto::kMaxValues) {
    w.ArrayHeader(proto::kMaxIntArrayLength);
    for (std::size_t i = 0; i < proto::kMaxIntArrayLength; ++i) w.Int(0x7fffffff);
    left -= 3 + kLargest;
    ++values;
  }
  if (left == 0) return {w.Bytes().begin(), w.Bytes().end()};
  std::size_t count = 0;
  std::size_t large = 0;
  if (left <= 20) {
    // Turning a small element into a large one adds 4 bytes, rounded up so that at most 15
    // elements remain. For left = 20: large = (19 - 15 + 3) / 4 = 1 and count = 19 - 4 = 15, which
    // is 1 + 5 + 14 = 20 bytes.
    large = left - 1 > 15 ? (left - 1 - 15 + 3) / 4 : 0;
    count = left - 1 - 4 * large;
  } else {
    const std::size_t rest = left - 3;
    large = rest > proto::kMaxIntArrayLength ? (rest - proto::kMaxIntArrayLength + 3) / 4 : 0;
    count = rest - 4 * large;
  }
  w.ArrayHeader(static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) w.Int(i < large ? 0x7fffffff : 1);
  return {w.Bytes().begin(), w.Bytes().end()};
}

RawPeer::RawPeer() { host = enet_host_create(nullptr, 1, net::protocol::kChannelCount, 0, 0); }

RawPeer::~RawPeer() { Close(); }

void RawPeer::Close() {
  if (peer != nullptr && connected && !disconnected) enet_peer_disconnect_now(peer, 0);
  if (host != nullptr) enet_host_destroy(host);
  // With both pointers cleared, a later Close, Service or send does nothing. The peer is not freed
  // on its own, as it belongs to the host.
  host = nullptr;
  peer = nullptr;
}

bool RawPeer::Connect(std::uint16_t port, std::uint32_t connectData) {
  if (host == nullptr) return false;
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = port;
  peer = enet_host_connect(host, &address, net::protocol::kChannelCount, connectData);
  // True means only that the attempt has begun; connected is set later, by Service.
  return peer != nullptr;
}

void RawPeer::Service() {
  if (host == nullptr) return;
  ENetEvent event;
  // A timeout of 0 takes what has arrived without waiting, so a pump can call this often.
  while (enet_host_service(host, &event, 0) > 0) {
    switch (event.type) {
      case ENET_EVENT_TYPE_CONNECT:
        connected = true;
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        disconnected = true;
        disconnectData = event.data;
        break;
      case ENET_EVENT_TYPE_RECEIVE: {
        net::protocol::ServerEvent decoded;
        if (net::protocol::DecodeServerEvent({event.packet->data, event.packet->dataLength}, zone,
                                             decoded) == net::protocol::DecodeStatus::Ok) {
          events.push_back(std::move(decoded));
        } else {
          ++undecodable;
        }
        enet_packet_destroy(event.packet);
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
  }
  enet_host_flush(host);
}

void RawPeer::SendBytes(std::span<const std::uint8_t> bytes, std::uint8_t channel, bool reliable) {
  if (peer == nullptr) return;
  ENetPacket* packet =
      enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
  // ENet takes over the packet only when the send succeeds; otherwise it must be destroyed here.
  if (enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
}

void RawPeer::SendWriter(std::uint8_t channel, bool reliable) { SendBytes(writer.Bytes(), channel, reliable); }

}  // namespace nettest
