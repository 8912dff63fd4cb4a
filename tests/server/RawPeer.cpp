#include "server/RawPeer.h"

#include <enet/enet.h>

namespace nettest {

RawPeer::RawPeer() { host = enet_host_create(nullptr, 1, net::protocol::kChannelCount, 0, 0); }

RawPeer::~RawPeer() { Close(); }

void RawPeer::Close() {
  if (peer != nullptr && connected && !disconnected) enet_peer_disconnect_now(peer, 0);
  if (host != nullptr) enet_host_destroy(host);
  host = nullptr;
  peer = nullptr;
}

bool RawPeer::Connect(std::uint16_t port, std::uint32_t connectData) {
  if (host == nullptr) return false;
  ENetAddress address{};
  enet_address_set_host(&address, "127.0.0.1");
  address.port = port;
  peer = enet_host_connect(host, &address, net::protocol::kChannelCount, connectData);
  return peer != nullptr;
}

void RawPeer::Service() {
  if (host == nullptr) return;
  ENetEvent event;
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
  if (enet_peer_send(peer, channel, packet) != 0) enet_packet_destroy(packet);
}

void RawPeer::SendWriter(std::uint8_t channel, bool reliable) { SendBytes(writer.Bytes(), channel, reliable); }

}  // namespace nettest
