#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "server/ServerStats.h"
#include "server/TokenBucket.h"
#include "server/protocol/Types.h"

typedef struct _ENetPeer ENetPeer;

namespace server {

class Room;

// What the service knows about one connected client. Owned by the service;
// the ENet peer's data pointer points here while the connection lives.
struct ClientSession {
  ClientSession(std::uint64_t sessionId, ENetPeer* enetPeer, std::string peerAddress,
                double nowSeconds, double messagesPerSecond, double messageBurst,
                double bytesPerSecond, double byteBurst)
      : id(sessionId),
        peer(enetPeer),
        address(std::move(peerAddress)),
        connectedSeconds(nowSeconds),
        lastHeardSeconds(nowSeconds),
        messageAllowance(messagesPerSecond, messageBurst),
        byteAllowance(bytesPerSecond, byteBurst) {}

  std::uint64_t id = 0;
  ENetPeer* peer = nullptr;  // owned by the ENet host
  std::string address;
  bool greeted = false;      // Hello accepted
  std::string appVersion;
  Room* room = nullptr;      // owned by the service; null outside a room
  net::protocol::ActorNumber actor = net::protocol::kNoActor;

  // A join waits for the directory's answer; what to do without one.
  bool joinPending = false;
  net::protocol::JoinOperation pendingOperation = net::protocol::JoinOperation::Random;
  std::string pendingRoomName;
  std::uint32_t pendingCapacity = 0;
  std::uint32_t pendingPlayerTtlMs = 0;

  // The peer began a packet above the format's ceiling, which ENet never
  // acknowledges; the service closes the connection.
  bool sentTooLarge = false;

  double connectedSeconds = 0.0;
  double lastHeardSeconds = 0.0;
  TokenBucket messageAllowance;
  TokenBucket byteAllowance;

  // Drops since the last drop line for this client.
  std::array<std::uint32_t, kDropReasonCount> unloggedDrops{};
  double lastDropLogSeconds = -std::numeric_limits<double>::infinity();

  // Refusals not yet told to the client, per reason, and when it was last told.
  std::array<std::uint32_t, kDropReasonCount> untoldRefusals{};
  std::array<std::uint8_t, kDropReasonCount> lastRefusedOpcode{};
  std::array<double, kDropReasonCount> lastRefusalSeconds = [] {
    std::array<double, kDropReasonCount> times{};
    times.fill(-std::numeric_limits<double>::infinity());
    return times;
  }();
  bool refusalsWaiting = false;
};

}  // namespace server
