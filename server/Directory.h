#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "server/Logger.h"
#include "server/protocol/Types.h"

namespace server {

class RedisConnection;
class WakeSignal;

// Where this node meets the others.
struct DirectorySettings {
  std::string redisHost = "127.0.0.1";
  std::uint16_t redisPort = 6379;
  std::string publicAddress;  // "HOST:PORT" that clients of other nodes are sent to
  double nodeExpirySeconds = 3.0;         // a silent node's entries vanish after this
  double heartbeatIntervalSeconds = 1.0;  // renews them; also how often a lost Redis is retried
  double ticketExpirySeconds = 10.0;      // a redirected player must arrive within this
  double errorIntervalSeconds = 10.0;     // one error line per interval while Redis is away
  double redisTimeoutSeconds = 0.5;       // per connection attempt and per command
};

// A question of the service loop about where a player goes; one
// PlaceAnswer follows for each.
struct PlaceRequest {
  enum class Kind : std::uint8_t { JoinRandom, JoinByName, Create, Redeem };
  Kind kind = Kind::JoinRandom;
  std::uint64_t sessionId = 0;
  std::string appVersion;
  std::string roomName;                 // by name, redeem
  std::vector<std::string> localRooms;  // join random: this node's rooms with a free place, oldest first
  std::uint32_t capacity = 0;           // create
  std::uint32_t playerTtlMs = 0;        // create
  net::protocol::Token ticket{};        // redeem
};

struct PlaceAnswer {
  enum class Outcome : std::uint8_t {
    Local,        // a place in this node's room is taken (or the room is to be made here)
    Redirect,     // a place on another node is held for the ticket
    NoRoom,       // join random: no open room anywhere
    NotFound,     // by name: no such room of that version
    Full,         // by name
    Refused,      // redeem: the ticket is not good here
    Unavailable,  // Redis cannot be reached: the node serves its own rooms alone
  };
  PlaceRequest::Kind kind = PlaceRequest::Kind::JoinRandom;
  Outcome outcome = Outcome::Unavailable;
  std::uint64_t sessionId = 0;
  std::string roomName;
  std::string address;             // redirect: the node to go to
  net::protocol::Token ticket{};   // redirect
  bool createsRoom = false;        // local: the room is to be made now
  std::uint32_t capacity = 0;      // when createsRoom
  std::uint32_t playerTtlMs = 0;   // when createsRoom
};

// The cluster's room directory in Redis, reached from a thread of its own so
// that the service loop never waits for Redis. The loop posts questions and
// changes of its rooms; answers come back through TakeAnswers, and the wake
// signal tells the loop that some are ready. While Redis is away the node
// serves its own rooms alone; it registers again, with all its rooms, when
// Redis is back.
//
// The directory keeps its own copy of this node's rooms and their player
// counts: it is the only writer of them in Redis. Places taken by its own
// answers (Local) are counted by it; every other change of a room's players
// (a join served without the directory, a player leaving for good) must be
// posted with PlayersChanged.
class Directory {
 public:
  // The logger and the wake signal are not owned and must outlive the directory.
  Directory(DirectorySettings directorySettings, const Logger& serviceLogger, WakeSignal& wake);
  ~Directory();  // Stop()
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  void Start();
  // Removes this node and its rooms from Redis (when it can) and joins the thread.
  void Stop();

  // Whether Redis answered last time; safe from any thread.
  bool Reachable() const { return reachable.load(std::memory_order_acquire); }
  const std::string& NodeId() const { return nodeId; }

  void Ask(PlaceRequest request);
  // A room made here without the directory (while Redis was away).
  void RoomOpened(const std::string& name, const std::string& appVersion, std::uint32_t capacity,
                  std::uint32_t players);
  void PlayersChanged(const std::string& name, int delta);
  void RoomClosed(const std::string& name);
  // The answers that are ready, in the order the questions were asked.
  std::vector<PlaceAnswer> TakeAnswers();

 private:
  struct RoomOpenedJob {
    std::string name;
    std::string appVersion;
    std::uint32_t capacity = 0;
    std::uint32_t players = 0;
  };
  struct PlayersJob {
    std::string name;
    int delta = 0;
  };
  struct ClosedJob {
    std::string name;
  };
  using Job = std::variant<PlaceRequest, RoomOpenedJob, PlayersJob, ClosedJob>;

  // This node's room as the directory shows it.
  struct OwnRoom {
    std::string appVersion;
    std::uint32_t capacity = 0;
    std::uint32_t players = 0;
    std::string createdMs;
  };

  void Run();
  void Post(Job job);
  void Do(PlaceRequest& request);
  void Do(RoomOpenedJob& job);
  void Do(PlayersJob& job);
  void Do(ClosedJob& job);
  PlaceAnswer Answer(PlaceRequest& request);
  void Reply(PlaceAnswer answer);

  bool Connect();
  void Lost(std::string why);  // by value: why may live in the connection it drops
  void Heartbeat();
  void Publish(const std::string& name);
  // Runs a script by its hash, loading it first when Redis does not know it.
  std::optional<std::vector<std::string>> RunScript(const char* script, std::string& sha,
                                                    const std::vector<std::string>& arguments);
  std::uint32_t Load() const;
  std::string Key(const std::string& kind, const std::string& name) const;

  DirectorySettings settings;
  const Logger& logger;
  WakeSignal& wakeSignal;
  std::string nodeId;
  std::string redisAddress;  // for log lines

  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;                  // guarded by mutex
  std::vector<PlaceAnswer> answers;      // guarded by mutex
  std::atomic<bool> answersWaiting{false};  // answers is not empty
  bool stopRequested = false;            // guarded by mutex
  std::thread thread;
  std::atomic<bool> reachable{false};

  // The thread's own from here on.
  std::unique_ptr<RedisConnection> redis;  // null while Redis is away
  std::string joinSha;
  std::string createSha;
  std::string redeemSha;
  std::string heartbeatSha;
  std::map<std::string, OwnRoom> ownRooms;
  std::mt19937_64 random{std::random_device{}()};
  std::chrono::steady_clock::time_point nextHeartbeat{};
  std::chrono::steady_clock::time_point lastErrorLine{};
  bool everConnected = false;
  bool away = false;
};

}  // namespace server
