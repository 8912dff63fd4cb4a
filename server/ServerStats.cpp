/*
 * Copies the live counters into a plain snapshot and sums its drop counts over all reasons.
 */
#include "server/ServerStats.h"

namespace server {

std::uint64_t StatsSnapshot::TotalDrops() const {
  std::uint64_t total = 0;
  for (const std::uint64_t count : drops) total += count;
  return total;
}

// Each counter is loaded on its own, so the copy is no single instant: when a message arrives
// between two loads, bytesIn may include it while messagesIn does not.
StatsSnapshot ServerStats::Snapshot() const {
  StatsSnapshot s;
  s.rooms = rooms.load(std::memory_order_relaxed);
  s.players = players.load(std::memory_order_relaxed);
  s.clients = clients.load(std::memory_order_relaxed);
  s.inactivePlayers = inactivePlayers.load(std::memory_order_relaxed);
  s.redirects = redirects.load(std::memory_order_relaxed);
  s.rejoins = rejoins.load(std::memory_order_relaxed);
  s.messagesIn = messagesIn.load(std::memory_order_relaxed);
  s.bytesIn = bytesIn.load(std::memory_order_relaxed);
  s.messagesOut = messagesOut.load(std::memory_order_relaxed);
  s.bytesOut = bytesOut.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < kDropReasonCount; ++i) {
    s.drops[i] = drops[i].load(std::memory_order_relaxed);
  }
  return s;
}

}  // namespace server
