#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "server/protocol/Types.h"

namespace server {

// Why the service threw a client's message away; the same list travels to
// the sender in Refused events.
using DropReason = net::protocol::RefusalReason;
inline constexpr std::size_t kDropReasonCount = net::protocol::kRefusalReasonCount;

struct StatsSnapshot {
  std::uint64_t rooms = 0;
  std::uint64_t players = 0;  // clients in a room
  std::uint64_t clients = 0;  // connected clients
  std::uint64_t inactivePlayers = 0;  // places kept for players that dropped
  std::uint64_t messagesIn = 0;
  std::uint64_t bytesIn = 0;
  std::uint64_t messagesOut = 0;  // one per recipient
  std::uint64_t bytesOut = 0;
  std::array<std::uint64_t, kDropReasonCount> drops{};
  std::uint64_t redirects = 0;  // joins answered on another node
  std::uint64_t rejoins = 0;

  std::uint64_t Drops(DropReason reason) const { return drops[static_cast<std::size_t>(reason)]; }
  std::uint64_t TotalDrops() const;
};

// Counters written by the service's thread alone and read from any thread.
// Since there is one writer, a relaxed load and store replace a locked add.
class ServerStats {
 public:
  void AddIn(std::size_t bytes) {
    Bump(messagesIn, 1);
    Bump(bytesIn, bytes);
  }
  void AddOut(std::size_t recipients, std::size_t bytesEach) {
    Bump(messagesOut, recipients);
    Bump(bytesOut, recipients * bytesEach);
  }
  void AddDrop(DropReason reason) { Bump(drops[static_cast<std::size_t>(reason)], 1); }
  void AddRedirect() { Bump(redirects, 1); }
  void AddRejoin() { Bump(rejoins, 1); }
  void SetGauges(std::size_t roomCount, std::size_t playerCount, std::size_t clientCount,
                 std::size_t inactiveCount) {
    rooms.store(roomCount, std::memory_order_relaxed);
    players.store(playerCount, std::memory_order_relaxed);
    clients.store(clientCount, std::memory_order_relaxed);
    inactivePlayers.store(inactiveCount, std::memory_order_relaxed);
  }

  StatsSnapshot Snapshot() const;

 private:
  static void Bump(std::atomic<std::uint64_t>& counter, std::uint64_t amount) {
    counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
  }

  std::atomic<std::uint64_t> rooms{0};
  std::atomic<std::uint64_t> players{0};
  std::atomic<std::uint64_t> clients{0};
  std::atomic<std::uint64_t> inactivePlayers{0};
  std::atomic<std::uint64_t> redirects{0};
  std::atomic<std::uint64_t> rejoins{0};
  std::atomic<std::uint64_t> messagesIn{0};
  std::atomic<std::uint64_t> bytesIn{0};
  std::atomic<std::uint64_t> messagesOut{0};
  std::atomic<std::uint64_t> bytesOut{0};
  std::array<std::atomic<std::uint64_t>, kDropReasonCount> drops{};
};

}  // namespace server
