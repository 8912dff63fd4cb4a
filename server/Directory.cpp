/*
 * Registers this node and its rooms in Redis from a background thread, so that callers do not wait
 * on the network. Public calls post jobs to a queue; Run takes them in batches, answers placement
 * requests through scripts and returns the answers by a second queue, waking the service. The
 * mutex guards the queues and the stop flag, while ownRooms and the connection are used without it
 * and must stay on the worker thread. While Redis is away, ownRooms is still kept up to date and
 * is published again on reconnecting.
 */
#include "server/Directory.h"

#include <charconv>
#include <chrono>
#include <cmath>

#include "server/DirectoryScripts.h"
#include "server/RedisConnection.h"
#include "server/Room.h"
#include "server/Token.h"
#include "server/WakeSignal.h"

namespace server {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Shared by Key() and the scripts, which receive it as their first argument, so a change here
// reaches both.
constexpr const char* kKeyPrefix = "gravitag:";
// A freshly drawn room name is taken somewhere in the cluster about once in
// a billion; a few draws settle it.
constexpr int kNameDraws = 8;

// Rounded to whole milliseconds, the unit PEXPIRE takes: 2.5 gives "2500".
std::string Milliseconds(double seconds) { return std::to_string(std::llround(seconds * 1000.0)); }

// Numbers as the scripts return them; what Redis holds is not trusted blindly.
std::uint32_t Count(const std::string& text) {
  // The whole text must be a number that fits 32 bits: "12" gives 12, while "12a", "-1" and
  // "4294967296" give 0.
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

SteadyClock::duration Duration(double seconds) {
  return std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
}

// System time rather than steady time, because the value goes to Redis as a room's creation time
// and has to mean the same on other machines.
std::string WallClockMs() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

// Members are initialised in declaration order, so settings must be declared ahead of
// redisAddress, which reads it. No connection is opened before Start.
Directory::Directory(DirectorySettings directorySettings, const Logger& serviceLogger, WakeSignal& wake)
    : settings(std::move(directorySettings)),
      logger(serviceLogger),
      wakeSignal(wake),
      nodeId(HexOf(NewToken()).substr(0, 16)),
      redisAddress(settings.redisHost + ":" + std::to_string(settings.redisPort)) {}

// The thread must be joined first: destroying a std::thread that is still joinable terminates the
// process.
Directory::~Directory() { Stop(); }

void Directory::Start() {
  // A thread that is already running is left alone. The flag is reset below so that Start works
  // again after Stop.
  if (thread.joinable()) return;
  {
    std::lock_guard lock(mutex);
    stopRequested = false;
  }
  thread = std::thread([this] { Run(); });
}

void Directory::Stop() {
  if (!thread.joinable()) return;
  {
    // Set under the lock, so the worker cannot miss the wake-up between testing the flag and going
    // to sleep.
    std::lock_guard lock(mutex);
    stopRequested = true;
  }
  wake.notify_one();
  thread.join();
}

void Directory::Post(Job job) {
  {
    std::lock_guard lock(mutex);
    jobs.push_back(std::move(job));
  }
  wake.notify_one();
}

void Directory::Ask(PlaceRequest request) { Post(std::move(request)); }

void Directory::RoomOpened(const std::string& name, const std::string& appVersion,
                           std::uint32_t capacity, std::uint32_t players) {
  Post(RoomOpenedJob{name, appVersion, capacity, players});
}

void Directory::PlayersChanged(const std::string& name, int delta) { Post(PlayersJob{name, delta}); }

void Directory::RoomClosed(const std::string& name) { Post(ClosedJob{name}); }

std::vector<PlaceAnswer> Directory::TakeAnswers() {
  std::vector<PlaceAnswer> ready;
  // Asked on every pass of the service loop: most find nothing.
  if (!answersWaiting.load(std::memory_order_acquire)) return ready;
  std::lock_guard lock(mutex);
  ready.swap(answers);
  // Reply raises the flag under the same lock, so clearing it here cannot hide an answer added
  // after the swap.
  answersWaiting.store(false, std::memory_order_release);
  return ready;
}

void Directory::Reply(PlaceAnswer answer) {
  {
    std::lock_guard lock(mutex);
    answers.push_back(std::move(answer));
    answersWaiting.store(true, std::memory_order_release);
  }
  wakeSignal.Notify();
}

std::string Directory::Key(const std::string& kind, const std::string& name) const {
  return std::string(kKeyPrefix) + kind + ":" + name;
}

std::uint32_t Directory::Load() const {
  std::uint32_t players = 0;
  for (const auto& [name, room] : ownRooms) players += room.players;
  return players;
}

void Directory::Run() {
  // Due at once, so the first pass tries to connect without waiting an interval.
  nextHeartbeat = SteadyClock::now();
  while (true) {
    std::deque<Job> batch;
    bool stopping = false;
    {
      std::unique_lock lock(mutex);
      // Wakes for a job, a stop or the next heartbeat, whichever comes first; the predicate
      // absorbs spurious wake-ups.
      wake.wait_until(lock, nextHeartbeat, [this] { return stopRequested || !jobs.empty(); });
      // Taking the whole queue keeps the lock short: the Redis calls below run without it, and
      // callers can go on posting.
      batch.swap(jobs);
      stopping = stopRequested;
    }
    const auto now = SteadyClock::now();
    const bool beat = now >= nextHeartbeat;
    // Counted from now rather than from the planned time, so a long stall is followed by one beat
    // instead of a burst of late ones.
    if (beat) nextHeartbeat = now + Duration(settings.heartbeatIntervalSeconds);
    // A lost Redis is tried again at the heartbeat's pace, not per question.
    if (redis == nullptr && beat && !stopping) Connect();
    // Runs ahead of the stop check, so jobs already taken are still carried out and their
    // questions still get a reply.
    for (Job& job : batch) std::visit([this](auto& j) { Do(j); }, job);
    if (stopping) break;
    if (redis != nullptr && beat) Heartbeat();
  }
  if (redis == nullptr) return;
  // A clean stop leaves nothing behind for the others to expire.
  std::vector<std::vector<std::string>> commands = {{"DEL", Key("node", nodeId)},
                                                    {"ZREM", std::string(kKeyPrefix) + "nodes", nodeId}};
  // No expiry is put on the open-room sets here, so deleting a room's key alone would leave its
  // name listed; it has to be removed from the set as well.
  for (const auto& [name, room] : ownRooms) {
    commands.push_back({"DEL", Key("room", name), Key("claims", name)});
    commands.push_back({"ZREM", Key("open", room.appVersion), name});
  }
  redis->Pipeline(commands);
  redis.reset();
  reachable = false;
}

// Opens a connection and registers this node and its rooms anew. Heartbeat and Publish may both
// end in Lost, which resets redis, hence the repeated null checks; reachable turns true once all
// of it went through.
bool Directory::Connect() {
  std::string error;
  redis = RedisConnection::Open(settings.redisHost, settings.redisPort, settings.redisTimeoutSeconds, error);
  if (redis == nullptr) {
    Lost(error);
    return false;
  }
  // Scripts are loaded anew: a restarted Redis has forgotten them.
  joinSha.clear();
  createSha.clear();
  redeemSha.clear();
  heartbeatSha.clear();
  Heartbeat();
  for (const auto& [name, room] : ownRooms) {
    if (redis == nullptr) break;
    Publish(name);
  }
  if (redis == nullptr) return false;
  reachable = true;
  const std::string rooms = std::to_string(ownRooms.size()) + (ownRooms.size() == 1 ? " room" : " rooms");
  if (away) {
    logger.Write(LogLevel::Info, "directory: redis at " + redisAddress + " is back; node " + nodeId +
                                     " registered again with " + rooms);
  } else if (!everConnected) {
    logger.Write(LogLevel::Info, "directory: node " + nodeId + " (" + settings.publicAddress +
                                     ") joined the cluster at redis " + redisAddress);
  }
  everConnected = true;
  away = false;
  return true;
}

void Directory::Lost(std::string why) {
  redis.reset();
  reachable = false;
  const auto now = SteadyClock::now();
  // The first loss is logged at once, repeats at most once per interval: with 60 s, failures at 0,
  // 20 and 70 s give lines at 0 and 70. The test has to come before away is set below.
  if (!away || now - lastErrorLine >= Duration(settings.errorIntervalSeconds)) {
    lastErrorLine = now;
    logger.Write(LogLevel::Error, "directory: redis at " + redisAddress + " unreachable (" + why +
                                      "); serving this node's rooms only");
  }
  away = true;
}

void Directory::Heartbeat() {
  const std::string load = std::to_string(Load());
  // This expiry has to be longer than the heartbeat interval, or the node and its rooms would
  // lapse between two beats.
  const std::string nodeMs = Milliseconds(settings.nodeExpirySeconds);
  std::vector<std::vector<std::string>> commands = {
      {"HSET", Key("node", nodeId), "address", settings.publicAddress, "load", load},
      {"PEXPIRE", Key("node", nodeId), nodeMs}};
  // Points at the map's own keys, which stay valid because ownRooms is not changed before the loop
  // below is done.
  std::vector<const std::string*> renewed;
  for (const auto& [name, room] : ownRooms) {
    commands.push_back({"PEXPIRE", Key("room", name), nodeMs});
    renewed.push_back(&name);
    // Claims that ran out free places without this node hearing of it, so
    // an open room is offered again.
    if (room.players < room.capacity) {
      commands.push_back({"ZADD", Key("open", room.appVersion), room.createdMs, name});
    }
  }
  const auto replies = redis->Pipeline(commands);
  if (!replies) return Lost(redis->Error());
  // A room entry that vanished (Redis lost its data) is written again.
  std::size_t reply = 2;
  // Replies come in command order: 0 and 1 belong to the node, then a full room takes one and an
  // open room two. With a full room followed by an open one, their PEXPIRE replies sit at 2 and 3.
  // PEXPIRE answers 0 when the key does not exist.
  for (const std::string* name : renewed) {
    if ((*replies)[reply].type == RedisReply::Type::Integer && (*replies)[reply].integer == 0) {
      Publish(*name);
      if (redis == nullptr) return;
    }
    const OwnRoom& room = ownRooms.at(*name);
    // Must mirror the condition that added the ZADD above; otherwise the index drifts into another
    // room's reply.
    reply += room.players < room.capacity ? 2 : 1;
  }
  RunScript(scripts::kHeartbeat, heartbeatSha, {kKeyPrefix, nodeId, load});
}

// Writes the room's full state instead of a change, so it serves a new room, a new player count
// and a vanished entry alike, and can be repeated. It needs a live connection and a name present
// in ownRooms, as at() throws otherwise.
void Directory::Publish(const std::string& name) {
  const OwnRoom& room = ownRooms.at(name);
  const std::vector<std::vector<std::string>> commands = {
      {"HSET", Key("room", name), "node", nodeId, "version", room.appVersion, "capacity",
       std::to_string(room.capacity), "players", std::to_string(room.players), "created", room.createdMs},
      {"PEXPIRE", Key("room", name), Milliseconds(settings.nodeExpirySeconds)},
      room.players < room.capacity
          ? std::vector<std::string>{"ZADD", Key("open", room.appVersion), room.createdMs, name}
          : std::vector<std::string>{"ZREM", Key("open", room.appVersion), name}};
  if (!redis->Pipeline(commands)) Lost(redis->Error());
}

// Runs a script by its hash and returns the reply's elements as text. The sha argument is the
// caller's cache, filled on first use and emptied when Redis no longer knows the script.
std::optional<std::vector<std::string>> Directory::RunScript(const char* script, std::string& sha,
                                                             const std::vector<std::string>& arguments) {
  // The second attempt is for a NOSCRIPT reply: the cleared hash makes the next pass load the
  // script again. A second NOSCRIPT gives up.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (sha.empty()) {
      const auto loaded = redis->Command({"SCRIPT", "LOAD", script});
      if (!loaded) {
        Lost(redis->Error());
        return std::nullopt;
      }
      if (loaded->IsError()) {
        logger.Write(LogLevel::Error, "directory: redis refused a script: " + loaded->text);
        return std::nullopt;
      }
      sha = loaded->text;
    }
    // The "0" tells Redis that no key names follow, so the arguments all reach the script as ARGV.
    std::vector<std::string> command = {"EVALSHA", sha, "0"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto reply = redis->Command(command);
    if (!reply) {
      Lost(redis->Error());
      return std::nullopt;
    }
    if (reply->IsError()) {
      // Redis may have dropped its script cache (SCRIPT FLUSH).
      if (reply->text.rfind("NOSCRIPT", 0) == 0) {
        sha.clear();
        continue;
      }
      logger.Write(LogLevel::Error, "directory: a script failed: " + reply->text);
      return std::nullopt;
    }
    std::vector<std::string> fields;
    for (const RedisReply& element : reply->elements) fields.push_back(element.text);
    // Callers read element 0 without checking, relying on a returned list not being empty.
    if (fields.empty()) return std::nullopt;
    return fields;
  }
  return std::nullopt;
}

void Directory::Do(PlaceRequest& request) { Reply(Answer(request)); }

PlaceAnswer Directory::Answer(PlaceRequest& request) {
  using Outcome = PlaceAnswer::Outcome;
  // The default outcome stands on the early returns below, so a failed script reads the same as a
  // missing connection. The session id is copied first so that those answers can be matched too.
  PlaceAnswer answer;
  answer.kind = request.kind;
  answer.sessionId = request.sessionId;
  answer.roomName = request.roomName;
  if (redis == nullptr) return answer;  // Unavailable
  const std::string ticketMs = Milliseconds(settings.ticketExpirySeconds);
  const std::string nodeMs = Milliseconds(settings.nodeExpirySeconds);

  if (request.kind == PlaceRequest::Kind::Redeem) {
    const auto result = RunScript(scripts::kRedeem, redeemSha,
                                  {kKeyPrefix, nodeId, HexOf(request.ticket), request.roomName,
                                   request.appVersion, nodeMs});
    if (!result) return answer;
    // The size check covers fields 1 to 3 read for "create"; a shorter reply counts as refused.
    if ((*result)[0] == "refused" || result->size() < 4) {
      answer.outcome = Outcome::Refused;
      return answer;
    }
    answer.outcome = Outcome::Local;
    if ((*result)[0] == "create") {
      answer.createsRoom = true;
      answer.capacity = Count((*result)[1]);
      answer.playerTtlMs = Count((*result)[2]);
      // Starts with one player, the one whose ticket was redeemed, and keeps the creation time
      // that the script returned.
      ownRooms[request.roomName] = {request.appVersion, answer.capacity, 1, (*result)[3]};
    } else if (auto it = ownRooms.find(request.roomName); it != ownRooms.end()) {
      ++it->second.players;
    }
    return answer;
  }

  if (request.kind == PlaceRequest::Kind::Create) {
    for (int draw = 0; draw < kNameDraws; ++draw) {
      std::string name = NewRoomName(random);
      // Saves a round trip, and also catches a room of this node that Redis has lost.
      if (ownRooms.count(name) != 0) continue;
      const net::protocol::Token ticket = NewToken();
      const auto result = RunScript(
          scripts::kCreate, createSha,
          {kKeyPrefix, nodeId, request.appVersion, std::to_string(request.capacity),
           std::to_string(request.playerTtlMs), name, HexOf(ticket), ticketMs, nodeMs,
           std::to_string(Load())});
      if (!result) return answer;
      // A short reply is handled like a taken name and costs a draw. When all eight draws are used
      // up, the answer keeps its default outcome.
      if ((*result)[0] == "taken" || result->size() < 3) continue;
      answer.roomName = name;
      if ((*result)[0] == "local") {
        answer.outcome = Outcome::Local;
        answer.createsRoom = true;
        answer.capacity = request.capacity;
        answer.playerTtlMs = request.playerTtlMs;
        ownRooms[name] = {request.appVersion, request.capacity, 1, (*result)[2]};
      } else {
        answer.outcome = Outcome::Redirect;
        answer.address = (*result)[2];
        // The script was given this same ticket in hex, which is also the form the Redeem branch
        // sends when a ticket is presented.
        answer.ticket = ticket;
      }
      return answer;
    }
    return answer;
  }

  const net::protocol::Token ticket = NewToken();
  const bool byName = request.kind == PlaceRequest::Kind::JoinByName;
  std::vector<std::string> arguments = {kKeyPrefix, nodeId, byName ? "name" : "random",
                                        request.appVersion, HexOf(ticket), ticketMs,
                                        byName ? request.roomName : ""};
  // The list may have any length, so it goes after the seven fixed arguments.
  arguments.insert(arguments.end(), request.localRooms.begin(), request.localRooms.end());
  const auto result = RunScript(scripts::kJoin, joinSha, arguments);
  if (!result) return answer;
  const std::string& outcome = (*result)[0];
  if (outcome == "local" && result->size() >= 2) {
    answer.outcome = Outcome::Local;
    answer.roomName = (*result)[1];
    if (auto it = ownRooms.find(answer.roomName); it != ownRooms.end()) ++it->second.players;
  } else if (outcome == "redirect" && result->size() >= 3) {
    answer.outcome = Outcome::Redirect;
    answer.roomName = (*result)[1];
    answer.address = (*result)[2];
    answer.ticket = ticket;
  } else if (outcome == "full") {
    answer.outcome = Outcome::Full;
  } else if (outcome == "missing") {
    answer.outcome = Outcome::NotFound;
  } else {
    // Also reached by "local" or "redirect" with too few fields.
    answer.outcome = Outcome::NoRoom;
  }
  return answer;
}

void Directory::Do(RoomOpenedJob& job) {
  // Recorded before the Redis check, so a room opened while Redis is away is published by the next
  // Connect.
  ownRooms[job.name] = {job.appVersion, job.capacity, job.players, WallClockMs()};
  if (redis != nullptr) Publish(job.name);
}

void Directory::Do(PlayersJob& job) {
  const auto it = ownRooms.find(job.name);
  if (it == ownRooms.end()) return;
  // Widened to a signed type because a negative delta could wrap an unsigned count: 1 player and a
  // delta of -2 give -1, which is clamped to 0.
  const long long players = static_cast<long long>(it->second.players) + job.delta;
  it->second.players = static_cast<std::uint32_t>(std::max(0LL, players));
  if (redis != nullptr) Publish(job.name);
}

void Directory::Do(ClosedJob& job) {
  const auto it = ownRooms.find(job.name);
  if (it == ownRooms.end()) return;
  // Copied before the erase, which invalidates the iterator; the version is still needed to name
  // the open-room set.
  const std::string appVersion = it->second.appVersion;
  ownRooms.erase(it);
  if (redis == nullptr) return;
  if (!redis->Pipeline({{"DEL", Key("room", job.name), Key("claims", job.name)},
                        {"ZREM", Key("open", appVersion), job.name}})) {
    Lost(redis->Error());
  }
}

}  // namespace server
