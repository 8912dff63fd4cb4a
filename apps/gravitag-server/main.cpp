// gravitag-server: the realtime room service as a program of its own.

#include <csignal>
#include <cstdio>
#include <string>

#include <pthread.h>

#include <CLI/CLI.hpp>

#include "server/Server.h"
#include "server/ServerSettings.h"
#include "server/SettingsFile.h"

namespace {

// Options given on the command line win over the settings file, so each is
// applied only when it was given.
struct CommandLine {
  // Stays empty without --config, and main then reads no settings file.
  std::string configFile;
  std::string listen;
  std::string logLevel;
  std::string redis;
  std::string publicAddress;
};

}  // namespace

// Builds the settings in layers: the defaults of ServerSettings, then the settings file, then the
// options that were given, and one validation of the result. After that it starts the service and
// waits for a stop signal. Exit code 2 means a refused setting, 1 a service that did not start,
// and 0 a stop by signal; parse errors and --help leave earlier with CLI11's own code.
int main(int argc, char** argv) {
  // Carries three roles in turn: its defaults feed the help text, the settings file is loaded over
  // them, and the given options are written on top before the server receives it.
  server::ServerSettings settings;
  server::ServerSettings given;  // holds the values of the options that were given
  CommandLine line;

  CLI::App app{
      "Gravitag's realtime room service: rooms, master client, relay of procedures, instancing "
      "and state streams over ENet (docs/protocol.md). Alone by default; with --redis one node of "
      "a cluster (docs/cluster.md). Prints a statistics line every --stats-interval seconds and "
      "stops cleanly on SIGINT or SIGTERM."};
  // The ExistingFile check refuses a wrong path while parsing, so LoadSettingsFile is reached only
  // with a path that existed at that moment.
  app.add_option("--config", line.configFile,
                 "Settings file, TOML (or JSON when it ends in .json); keys are the long option "
                 "names with '_' for '-', e.g. listen = \"0.0.0.0:7777\", client_timeout = 10")
      ->check(CLI::ExistingFile);
  // default_str only changes what the help shows; line.listen stays empty without the option. The
  // address in force then comes from settings, so this literal has to be kept in step with the
  // default there by hand.
  auto* listen = app.add_option("--listen", line.listen, "HOST:PORT to listen on (port 0: any free port)")
                     ->default_str("0.0.0.0:7777");
  auto* logLevel = app.add_option("--log-level", line.logLevel, "debug, info, warn, error or off")
                       ->default_str("info");
  // The help shows the built-in default, because settings has not been loaded from the file yet.
  // default_val does not count as giving the option: count() stays 0, which is what lets a file
  // value survive further down. The numeric options below follow the same pattern, and their
  // pointers are kept for that count.
  auto* maxClients = app.add_option("--max-clients", given.maxClients, "Connected clients at most")
                         ->default_val(settings.maxClients);
  auto* maxRooms = app.add_option("--max-rooms", given.maxRooms, "Rooms at most")->default_val(settings.maxRooms);
  auto* defaultCapacity =
      app.add_option("--default-room-capacity", given.defaultRoomCapacity,
                     "Capacity of a room created without one")
          ->default_val(settings.defaultRoomCapacity);
  auto* maxCapacity = app.add_option("--max-room-capacity", given.maxRoomCapacity,
                                     "Largest capacity a client may ask for")
                          ->default_val(settings.maxRoomCapacity);
  auto* timeout = app.add_option("--client-timeout", given.clientTimeoutSeconds,
                                 "Seconds of silence after which a client is dropped (5 to 30 suit players)")
                      ->default_val(settings.clientTimeoutSeconds);
  auto* maxMessage = app.add_option("--max-message-bytes", given.maxMessageBytes,
                                    "Largest message a client may send")
                         ->default_val(settings.maxMessageBytes);
  auto* messageRate = app.add_option("--max-messages-per-second", given.maxMessagesPerSecond,
                                     "Steady message rate allowed per client")
                          ->default_val(settings.maxMessagesPerSecond);
  auto* messageBurst = app.add_option("--message-burst", given.messageBurst,
                                      "Messages a client may send at once above the rate")
                           ->default_val(settings.messageBurst);
  auto* byteRate = app.add_option("--max-bytes-per-second", given.maxBytesPerSecond,
                                  "Steady byte rate allowed per client")
                       ->default_val(settings.maxBytesPerSecond);
  auto* byteBurst = app.add_option("--byte-burst", given.byteBurst, "Bytes a client may send at once above the rate")
                        ->default_val(settings.byteBurst);
  auto* bufferedMessages = app.add_option("--max-buffered-messages", given.maxBufferedMessages,
                                          "Buffered procedure calls a room keeps at most")
                               ->default_val(settings.maxBufferedMessages);
  auto* bufferedBytes = app.add_option("--max-buffered-bytes", given.maxBufferedBytes,
                                       "Bytes of buffered procedure calls a room keeps at most")
                            ->default_val(settings.maxBufferedBytes);
  auto* maxViews = app.add_option("--max-views-per-room", given.maxViewsPerRoom, "Network views a room holds at most")
                       ->default_val(settings.maxViewsPerRoom);
  auto* maxNames = app.add_option("--max-procedure-names", given.maxProcedureNames,
                                  "Distinct procedure names a room numbers at most")
                       ->default_val(settings.maxProcedureNames);
  auto* pollInterval = app.add_option("--poll-interval", given.pollIntervalSeconds,
                                      "Shortest seconds between service loop passes; 0.001 batches the work "
                                      "of a busy server at up to 1 ms of latency")
                           ->default_val(settings.pollIntervalSeconds);
  auto* statsInterval = app.add_option("--stats-interval", given.statsIntervalSeconds,
                                       "Seconds between statistics lines (0: none)")
                            ->default_val(settings.statsIntervalSeconds);
  auto* dropLogInterval = app.add_option("--drop-log-interval", given.dropLogIntervalSeconds,
                                         "Seconds between drop lines for one client")
                              ->default_val(settings.dropLogIntervalSeconds);
  auto* refusalInterval = app.add_option("--refusal-interval", given.refusalIntervalSeconds,
                                         "Seconds between Refused events of one reason to one client")
                              ->default_val(settings.refusalIntervalSeconds);
  auto* maxPlayerTtl = app.add_option("--max-player-ttl", given.maxPlayerTtlSeconds,
                                      "Longest time a dropped player may keep its place, seconds")
                           ->default_val(settings.maxPlayerTtlSeconds);
  // Has no default to show: without the option, the redisHost and redisPort already in settings
  // stand, whether built in or from the file.
  auto* redis = app.add_option("--redis", line.redis,
                               "HOST:PORT of the Redis that holds the cluster's room directory; without "
                               "it the server runs alone (docs/cluster.md)");
  auto* publicAddress = app.add_option("--public-address", line.publicAddress,
                                       "HOST:PORT where clients reach this node; other nodes send players "
                                       "there (port 0: the listening port)");
  auto* nodeExpiry = app.add_option("--node-expiry", given.nodeExpirySeconds,
                                    "Seconds after which a silent node leaves the directory")
                         ->default_val(settings.nodeExpirySeconds);
  auto* heartbeat = app.add_option("--heartbeat-interval", given.heartbeatIntervalSeconds,
                                   "Seconds between the node's directory renewals (and Redis retries)")
                        ->default_val(settings.heartbeatIntervalSeconds);
  auto* ticketExpiry = app.add_option("--ticket-expiry", given.ticketExpirySeconds,
                                      "Seconds a redirected client has to arrive at its node")
                           ->default_val(settings.ticketExpirySeconds);
  auto* directoryErrorInterval =
      app.add_option("--directory-error-interval", given.directoryErrorIntervalSeconds,
                     "Seconds between error lines while Redis is away")
          ->default_val(settings.directoryErrorIntervalSeconds);
  // The macro returns from main on a parse error or --help. It has to run before the file is
  // loaded, since the file's path is itself an option.
  CLI11_PARSE(app, argc, argv);

  // Loaded before any option is applied, so that options overwrite file values and not the other
  // way round. With client_timeout = 10 in the file, --client-timeout 20 gives 20, and leaving the
  // option out gives 10.
  if (!line.configFile.empty()) {
    if (const auto error = server::LoadSettingsFile(line.configFile, settings)) {
      std::fprintf(stderr, "gravitag-server: %s\n", error->c_str());
      return 2;
    }
  }
  if (listen->count() > 0) {
    // Writes host and port straight into settings, over whatever the file set. An error ends the
    // program, so a partly written address is never used.
    if (const auto error = server::ParseListenAddress(line.listen, settings.listenHost, settings.listenPort)) {
      std::fprintf(stderr, "gravitag-server: --listen: %s\n", error->c_str());
      return 2;
    }
  }
  if (logLevel->count() > 0) {
    // The result is empty for an unknown word, so it must be tested before it is dereferenced.
    const auto level = server::ParseLogLevel(line.logLevel);
    if (!level) {
      std::fprintf(stderr, "gravitag-server: --log-level: expected debug, info, warn, error or off\n");
      return 2;
    }
    settings.logLevel = *level;
  }
  if (redis->count() > 0) {
    // Uses the same parser as --listen, so both options accept the same address form and report
    // errors alike.
    if (const auto error = server::ParseListenAddress(line.redis, settings.redisHost, settings.redisPort)) {
      std::fprintf(stderr, "gravitag-server: --redis: %s\n", error->c_str());
      return 2;
    }
  }
  if (publicAddress->count() > 0) {
    // Host and port are thrown away: the parse only checks the form, so that a malformed address
    // is reported under the option's name. The settings keep the address as text.
    std::string host;
    std::uint16_t port = 0;
    if (const auto error = server::ParseListenAddress(line.publicAddress, host, port)) {
      std::fprintf(stderr, "gravitag-server: --public-address: %s\n", error->c_str());
      return 2;
    }
    settings.publicAddress = line.publicAddress;
  }
  // Copies a value only when its option appeared on the command line. Comparing the value with the
  // default would not do: if the file sets max_rooms and the user passes --max-rooms with the
  // default number, count() is 1 and the default rightly replaces the file's value. The auto
  // parameters let one lambda serve fields of different types.
  const auto take = [](CLI::Option* option, auto& target, const auto& value) {
    if (option->count() > 0) target = value;
  };
  // A numeric option needs both its add_option above and a line here; without this line it would
  // be parsed and then ignored. The three arguments must belong together, since a mix-up between
  // fields of convertible types still compiles.
  take(maxClients, settings.maxClients, given.maxClients);
  take(maxRooms, settings.maxRooms, given.maxRooms);
  take(defaultCapacity, settings.defaultRoomCapacity, given.defaultRoomCapacity);
  take(maxCapacity, settings.maxRoomCapacity, given.maxRoomCapacity);
  take(timeout, settings.clientTimeoutSeconds, given.clientTimeoutSeconds);
  take(maxMessage, settings.maxMessageBytes, given.maxMessageBytes);
  take(messageRate, settings.maxMessagesPerSecond, given.maxMessagesPerSecond);
  take(messageBurst, settings.messageBurst, given.messageBurst);
  take(byteRate, settings.maxBytesPerSecond, given.maxBytesPerSecond);
  take(byteBurst, settings.byteBurst, given.byteBurst);
  take(bufferedMessages, settings.maxBufferedMessages, given.maxBufferedMessages);
  take(bufferedBytes, settings.maxBufferedBytes, given.maxBufferedBytes);
  take(maxViews, settings.maxViewsPerRoom, given.maxViewsPerRoom);
  take(maxNames, settings.maxProcedureNames, given.maxProcedureNames);
  take(pollInterval, settings.pollIntervalSeconds, given.pollIntervalSeconds);
  take(statsInterval, settings.statsIntervalSeconds, given.statsIntervalSeconds);
  take(dropLogInterval, settings.dropLogIntervalSeconds, given.dropLogIntervalSeconds);
  take(refusalInterval, settings.refusalIntervalSeconds, given.refusalIntervalSeconds);
  take(maxPlayerTtl, settings.maxPlayerTtlSeconds, given.maxPlayerTtlSeconds);
  take(nodeExpiry, settings.nodeExpirySeconds, given.nodeExpirySeconds);
  take(heartbeat, settings.heartbeatIntervalSeconds, given.heartbeatIntervalSeconds);
  take(ticketExpiry, settings.ticketExpirySeconds, given.ticketExpirySeconds);
  take(directoryErrorInterval, settings.directoryErrorIntervalSeconds, given.directoryErrorIntervalSeconds);
  // Runs after the last layer, so it judges the combination that will be in force, wherever each
  // value came from. A file value that an option replaced is no longer there for it to see.
  if (const auto error = server::Validate(settings)) {
    std::fprintf(stderr, "gravitag-server: %s\n", error->c_str());
    return 2;
  }

  // The signals are taken by sigwait below; blocked before the service
  // thread starts, they never interrupt it.
  sigset_t stopSignals;
  // The set has indeterminate contents until it is emptied, so this must come before the sigaddset
  // calls.
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  // A new thread inherits the mask of the thread that creates it, which is why the order matters.
  // A stop signal that arrives while the service is still starting is not lost either: it stays
  // pending, and sigwait picks it up at once.
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // Built from the finished settings; changes to them belong above this line.
  server::Server service(settings);
  std::string error;
  // Failure here returns 1 rather than 2, so a calling script can tell a service that could not
  // start from a setting that was refused.
  if (!service.Start(&error)) {
    std::fprintf(stderr, "gravitag-server: %s\n", error.c_str());
    return 1;
  }
  int received = 0;
  // The main thread sleeps here for the whole life of the service. sigwait needs its signals
  // blocked beforehand, and it takes the one it returns out of the pending set.
  sigwait(&stopSignals, &received);
  // The set holds just two signals, so anything but SIGINT is SIGTERM.
  std::fprintf(stderr, "gravitag-server: %s received, stopping\n", received == SIGINT ? "SIGINT" : "SIGTERM");
  // Called from ordinary thread context, not from a signal handler, so it is not bound to
  // async-signal-safe functions. Both signals are still blocked in this thread, so a second Ctrl+C
  // does not cut the shutdown short.
  service.Stop();
  return 0;
}
