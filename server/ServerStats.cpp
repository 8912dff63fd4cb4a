#include "server/ServerStats.h"

namespace server {

const char* ToString(DropReason reason) {
  switch (reason) {
    case DropReason::Oversized: return "oversized";
    case DropReason::UnknownOperation: return "unknown-operation";
    case DropReason::Malformed: return "malformed";
    case DropReason::WrongState: return "wrong-state";
    case DropReason::UnknownView: return "unknown-view";
    case DropReason::NoRight: return "no-right";
    case DropReason::InvalidArgument: return "invalid-argument";
    case DropReason::MessageRate: return "message-rate";
    case DropReason::ByteRate: return "byte-rate";
    case DropReason::BufferFull: return "buffer-full";
    case DropReason::ViewLimit: return "view-limit";
  }
  return "?";
}

std::uint64_t StatsSnapshot::TotalDrops() const {
  std::uint64_t total = 0;
  for (const std::uint64_t count : drops) total += count;
  return total;
}

StatsSnapshot ServerStats::Snapshot() const {
  StatsSnapshot s;
  s.rooms = rooms.load(std::memory_order_relaxed);
  s.players = players.load(std::memory_order_relaxed);
  s.clients = clients.load(std::memory_order_relaxed);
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
