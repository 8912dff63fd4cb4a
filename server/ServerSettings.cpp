/*
 * Turns log levels into text and back, and checks a filled-in ServerSettings before it is used.
 * Validate() tests one group of fields after another and returns the first problem it meets, so a
 * later test may rely on the bounds that an earlier one has established. The cluster fields come
 * last and count just when a Redis host is set.
 */
#include "server/ServerSettings.h"

#include <cmath>

namespace server {

namespace {
// ENet's own limit of peers per host, less the spare slots the service keeps
// to tell late connections that the server is full.
constexpr std::size_t kMaxEnetClients = 4095 - 32;
}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warn: return "warn";
    case LogLevel::Error: return "error";
    case LogLevel::Off: return "off";
  }
  // Reached by a value outside the enumeration, such as one cast from a larger number.
  return "?";
}

// Compares with the names ToString() gives, so both directions share one spelling. Case matters:
// "Info" yields nullopt.
std::optional<LogLevel> ParseLogLevel(std::string_view text) {
  for (const LogLevel level :
       {LogLevel::Debug, LogLevel::Info, LogLevel::Warn, LogLevel::Error, LogLevel::Off}) {
    if (text == ToString(level)) return level;
  }
  if (text == "warning") return LogLevel::Warn;
  return std::nullopt;
}

std::optional<std::string> Validate(const ServerSettings& s) {
  // Infinity passes v > 0.0, so it needs the isfinite test. The zero-or-more checks below need it
  // for NaN too, since NaN < 0.0 is false.
  const auto positive = [](double v) { return std::isfinite(v) && v > 0.0; };
  if (s.listenHost.empty()) return "listen host is empty";
  if (s.maxClients < 1 || s.maxClients > kMaxEnetClients) {
    return "max clients must be 1.." + std::to_string(kMaxEnetClients);
  }
  if (s.maxRooms < 1) return "max rooms must be at least 1";
  if (s.maxRoomCapacity < 1 || s.maxRoomCapacity > 1000) return "max room capacity must be 1..1000";
  // Uses maxRoomCapacity as its upper bound, so that field has to be checked first.
  if (s.defaultRoomCapacity < 1 || s.defaultRoomCapacity > s.maxRoomCapacity) {
    return "default room capacity must be 1..max room capacity";
  }
  if (!positive(s.clientTimeoutSeconds) || s.clientTimeoutSeconds > 3600.0) {
    return "client timeout must be above 0 and at most 3600 seconds";
  }
  if (s.maxMessageBytes < 64 || s.maxMessageBytes > 65536) return "max message bytes must be 64..65536";
  if (!positive(s.maxMessagesPerSecond) || !positive(s.messageBurst) || s.messageBurst < 1.0) {
    return "message rate and burst must be positive (burst at least 1)";
  }
  // A TokenBucket holds at most its burst, so a message that costs more would be refused however
  // long the client waited. With the defaults, 65536 bytes of burst cover 16 messages of 4096
  // bytes.
  if (!positive(s.maxBytesPerSecond) || !positive(s.byteBurst) ||
      s.byteBurst < static_cast<double>(s.maxMessageBytes)) {
    return "byte rate must be positive and byte burst at least max message bytes";
  }
  if (s.maxBufferedMessages < 1 || s.maxBufferedBytes < 1) return "buffer limits must be positive";
  if (s.maxViewsPerRoom < 1) return "max views per room must be positive";
  if (s.maxProcedureNames < 1 || s.maxProcedureNames > 65536) {
    return "max procedure names must be 1..65536";
  }
  if (!std::isfinite(s.pollIntervalSeconds) || s.pollIntervalSeconds < 0.0 || s.pollIntervalSeconds > 0.1) {
    return "poll interval must be 0..0.1 seconds";
  }
  if (!std::isfinite(s.statsIntervalSeconds) || s.statsIntervalSeconds < 0.0) {
    return "stats interval must be 0 or more";
  }
  if (!std::isfinite(s.dropLogIntervalSeconds) || s.dropLogIntervalSeconds < 0.0) {
    return "drop log interval must be 0 or more";
  }
  if (!std::isfinite(s.refusalIntervalSeconds) || s.refusalIntervalSeconds < 0.0) {
    return "refusal interval must be 0 or more";
  }
  if (!std::isfinite(s.maxPlayerTtlSeconds) || s.maxPlayerTtlSeconds < 0.0 || s.maxPlayerTtlSeconds > 86400.0) {
    return "max player ttl must be 0..86400 seconds";
  }
  // A server on its own stops here, and its cluster fields may hold anything.
  if (s.redisHost.empty()) return std::nullopt;
  if (s.publicAddress.empty()) return "a cluster node needs its public address (HOST:PORT)";
  // Equal times are refused as well: a live node's entries must outlast the gap between two
  // heartbeats. The defaults, 3 seconds against 1, leave room for a late one.
  if (!positive(s.heartbeatIntervalSeconds) || !positive(s.nodeExpirySeconds) ||
      s.nodeExpirySeconds <= s.heartbeatIntervalSeconds || s.nodeExpirySeconds > 3600.0) {
    return "node expiry must be longer than the heartbeat interval (and at most 3600 seconds)";
  }
  if (!positive(s.ticketExpirySeconds) || s.ticketExpirySeconds > 600.0) {
    return "ticket expiry must be above 0 and at most 600 seconds";
  }
  if (!std::isfinite(s.directoryErrorIntervalSeconds) || s.directoryErrorIntervalSeconds < 0.0) {
    return "directory error interval must be 0 or more";
  }
  return std::nullopt;
}

}  // namespace server
