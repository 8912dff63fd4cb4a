#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace server {

enum class LogLevel : std::uint8_t { Debug, Info, Warn, Error, Off };

const char* ToString(LogLevel level);
std::optional<LogLevel> ParseLogLevel(std::string_view text);

// Everything the room service can be told. The defaults suit the game: ten
// players a room, a master client sending about 120 messages a second.
struct ServerSettings {
  std::string listenHost = "0.0.0.0";
  std::uint16_t listenPort = 7777;  // 0: any free port; Server::Port() tells which

  std::size_t maxClients = 4000;  // ENet allows 4095 peers a host, a few kept for refusals
  std::size_t maxRooms = 1000;
  std::uint32_t defaultRoomCapacity = 10;  // for a create request that names none
  std::uint32_t maxRoomCapacity = 16;

  // A client that sends nothing for this long is dropped (and leaves its room).
  double clientTimeoutSeconds = 10.0;

  // Per message; larger packets are dropped unread.
  std::size_t maxMessageBytes = 4096;
  // Per client token buckets: a steady rate and the burst it may save up.
  double maxMessagesPerSecond = 600.0;
  double messageBurst = 600.0;  // a second of the rate, so a stalled link can catch up
  double maxBytesPerSecond = 128.0 * 1024.0;
  double byteBurst = 64.0 * 1024.0;

  // The longest player time-to-live a room may ask for (a dropped player
  // keeps its place this long at most).
  double maxPlayerTtlSeconds = 300.0;

  // Per room.
  std::size_t maxBufferedMessages = 20000;
  std::size_t maxBufferedBytes = 2 * 1024 * 1024;
  std::size_t maxViewsPerRoom = 2000;
  std::size_t maxProcedureNames = 256;

  // The shortest time between two passes of the service loop. 0 serves each
  // datagram as it comes; a millisecond batches the work of busy servers at
  // the cost of up to that much latency.
  double pollIntervalSeconds = 0.0;

  double statsIntervalSeconds = 10.0;    // 0: no statistics lines
  double dropLogIntervalSeconds = 10.0;  // at most one drop line per client per interval
  // At most one Refused event per client and reason per interval; what is
  // refused meanwhile is counted into the next one.
  double refusalIntervalSeconds = 1.0;

  // Cluster mode: with a Redis host the server is one node of many that
  // share a room directory. Empty: a server on its own.
  std::string redisHost;
  std::uint16_t redisPort = 6379;
  // Where clients reach this node ("HOST:PORT"); port 0 stands for the port
  // the server is bound to.
  std::string publicAddress;
  double nodeExpirySeconds = 3.0;             // a dead node leaves the directory after this
  double heartbeatIntervalSeconds = 1.0;      // keeps a live node's entries; retries a lost Redis
  double ticketExpirySeconds = 10.0;          // a redirected client must arrive within this
  double directoryErrorIntervalSeconds = 10.0;  // one error line per interval while Redis is away

  LogLevel logLevel = LogLevel::Info;
  // Receives every line at or above logLevel, on the server's thread or, in
  // cluster mode, the directory's. Empty: lines go to standard error.
  std::function<void(LogLevel, std::string_view)> logSink;
};

// nullopt when the settings can be used, else what is wrong with them.
std::optional<std::string> Validate(const ServerSettings& settings);

}  // namespace server
