// Load generator for the room service: R rooms of 10 clients at the game's
// rates, against the service (one node, or several sharing a room directory
// in Redis) and against a bare ENet fan-out server that relays the same
// traffic without any protocol, which is the limit.
//
//   net_load                    # 3 rooms, 10 s each mode (under a minute)
//   net_load --rooms 300 --threads 12 --seconds 20
//   net_load --mode service --nodes 1,2,3 --rooms 80 --node-cores 1-3 --client-cores 5-14
//            --redis-core 0 --probe-core 4   (one line)
//
// Traffic per room, as an online match makes it: the master client sends a
// position update for each of 10 characters 10 times a second
// ("UpdatePositionRoationScale": 3-vector, rotation, 3-vector) and a state
// update per character once a second ("RPCSendSpeedUpdate": float, 4 bools),
// both to the others; every player switches gravity every 2 to 5 seconds
// ("RPCSwitchGravity" to all, buffered). Latency is measured from the send
// call to the receiver's notification, on one clock, for the two updates.
//
// With several nodes, each room's master connects to a node in turn and
// creates its room (which lands on the least loaded node); the other nine
// connect to the next nodes in turn and join by name, so most of them are
// redirected. Each node runs on a thread of its own and is measured alone:
// its share of a core gives its players per core, and the cluster's total
// is the sum over its nodes, each on a core of its own. After the measured
// window, while the traffic goes on, probe clients time single joins with
// and without a redirect.

#include <enet/enet.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "server/RedisConnection.h"
#include "server/RoomService.h"
#include "server/protocol/Messages.h"
#include "services/net/Client.h"

// POSIX leaves it to the program to declare this. RedisServer passes it to posix_spawn, so
// redis-server inherits this process's environment.
extern char** environ;

namespace {

namespace proto = net::protocol;
using Clock = std::chrono::steady_clock;

constexpr int kPlayersPerRoom = 10;
constexpr int kRecipients = kPlayersPerRoom - 1;  // every update goes to the others
constexpr double kPositionIntervalSeconds = 0.1;
constexpr double kSpeedIntervalSeconds = 1.0;

// Steady clock in nanoseconds. All senders and receivers are threads of this process, so a stamp
// taken on one thread can be subtracted from the time on another.
std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

// The measured window, by send time: an update counts (as sent, and as
// delivered however late it arrives) when it was sent inside the window.
// Deciding both by the same stamp keeps the counts exact at the edges.
struct Window {
  // The maximum stands for "not set yet". Until openNs is stored, Holds refuses real send times.
  // Between opening and closing, every stamp from openNs on counts, because closeNs is still at
  // the maximum.
  std::atomic<std::int64_t> openNs{std::numeric_limits<std::int64_t>::max()};
  std::atomic<std::int64_t> closeNs{std::numeric_limits<std::int64_t>::max()};
  // Half open: a stamp equal to openNs counts, one equal to closeNs does not.
  bool Holds(std::int64_t sentNs) const {
    return sentNs >= openNs.load(std::memory_order_acquire) && sentNs < closeNs.load(std::memory_order_acquire);
  }
  // The server threads poll this and IsClosed to learn when to sample their own CPU clocks, so the
  // main thread only has to store the two times.
  bool IsOpen() const { return openNs.load(std::memory_order_acquire) != std::numeric_limits<std::int64_t>::max(); }
  bool IsClosed() const { return closeNs.load(std::memory_order_acquire) != std::numeric_limits<std::int64_t>::max(); }
};

// Send time of every numbered update, written by the sending thread and read
// by the receiving ones. The number travels in the first float argument,
// which holds whole numbers exactly up to 2^24.
class SendTimes {
 public:
  // Slot 0 is never handed out, so a capacity of 1000 gives the numbers 1 to 999. The slots are
  // zeroed because a zero time means "not sent" to SentAt's callers and to CountIn.
  explicit SendTimes(std::size_t capacity) : slots(new std::atomic<std::int64_t>[capacity]), size(capacity) {
    for (std::size_t i = 0; i < size; ++i) slots[i].store(0, std::memory_order_relaxed);
  }
  // 0 when the table is full: that update is not measured.
  std::uint32_t Stamp() {
    // The added 1 makes the first number 1 and leaves 0 free to mean "not measured". The counter
    // keeps growing past a full table, and the bound check below turns those numbers into 0.
    const std::uint32_t seq = next.fetch_add(1, std::memory_order_relaxed) + 1;
    if (seq >= size) return 0;
    // The time is stored before the number is returned, so before the update can be sent. A
    // receiver that reads the number off the wire therefore finds its slot filled.
    slots[seq].store(NowNs(), std::memory_order_release);
    return seq;
  }
  // Accepts whatever number a message carried: 0 and numbers beyond the table give 0, which
  // receivers take as "do not count".
  std::int64_t SentAt(std::uint32_t seq) const {
    return seq == 0 || seq >= size ? 0 : slots[seq].load(std::memory_order_acquire);
  }
  std::size_t Size() const { return size; }
  // Updates sent inside the window; read once the senders have stopped.
  std::uint64_t CountIn(const Window& window) const {
    // A scan of the whole table. WaitForTheLast also calls this while the drivers still send. That
    // works because the window is closed by then, and new stamps fall after closeNs.
    std::uint64_t count = 0;
    for (std::size_t i = 1; i < size; ++i) {
      const std::int64_t at = slots[i].load(std::memory_order_acquire);
      if (at != 0 && window.Holds(at)) ++count;
    }
    return count;
  }

 private:
  std::unique_ptr<std::atomic<std::int64_t>[]> slots;
  std::size_t size = 0;
  std::atomic<std::uint32_t> next{0};
};

// What one client thread saw: latencies and how often each update arrived.
struct Deliveries {
  // One instance per client thread. The two vectors are plain data that the main thread may read
  // only after joining that thread, while received can be read at any time.
  std::vector<double> latenciesMs;
  std::vector<std::uint8_t> perUpdate;  // by update number
  std::atomic<std::uint64_t> received{0};  // read by the main thread while it waits for the last

  void Count(std::uint32_t seq, std::int64_t sentAt) {
    // A separate load and store are enough here, because only the owning client thread ever writes
    // the counter.
    received.store(received.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    latenciesMs.push_back(static_cast<double>(NowNs() - sentAt) / 1e6);
    // Stops at 255 instead of wrapping to 0, which would make a much repeated update look lost. A
    // room's ten clients share one thread, so a normal count here is 9.
    if (seq < perUpdate.size() && perUpdate[seq] < 255) ++perUpdate[seq];
  }
};

// Defaults for the command line. Rooms and threads are per node, and RunService multiplies both by
// the node count, so the load on each node stays the same as the cluster grows.
struct Options {
  int rooms = 3;  // per node
  double seconds = 10.0;
  double warmupSeconds = 2.0;
  int threads = 4;  // client threads per node
  std::string mode = "both";
  double pollIntervalSeconds = 0.0;
  std::vector<int> nodeCounts = {1};
  bool directory = false;  // also for one node; always with several
  std::vector<int> nodeCores;
  std::vector<int> clientCores;
  // -1 leaves the thread or process unpinned, here and for redisCore. Empty core lists have the
  // same effect through CoreOf.
  int probeCore = -1;
  int redisCore = -1;
  int probes = 200;
};

// One server's share of the measured window. The message and byte counts are differences between
// two readings, and players is the number set for the end of the window.
struct NodeResult {
  int players = 0;
  double cpuSeconds = 0.0;
  std::uint64_t messagesIn = 0;
  std::uint64_t messagesOut = 0;
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
};

struct Result {
  int nodes = 1;
  bool directory = false;
  std::vector<NodeResult> perNode;
  std::vector<double> latenciesMs;
  double wallSeconds = 0.0;
  std::uint64_t expected = 0;   // deliveries of the updates sent in the window
  // Counts arrivals, repeats included, so it has to be read together with duplicates.
  std::uint64_t received = 0;   // of those
  std::uint64_t duplicates = 0;
  std::vector<double> localJoinMs;
  std::vector<double> redirectedJoinMs;
  int players = 0;
};

// Reads the clock of the calling thread only. A server's cost must therefore be sampled on the
// thread that runs that server.
double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Takes a copy because nth_element reorders it. The index is rounded down: for 200 values, p =
// 0.99 gives 0.99 * 199 = 197.01, so index 197, and p = 1 gives the maximum. An empty list returns
// 0 before size() - 1 could wrap around.
double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Affects the calling thread only, so each thread calls it for itself at its start. A negative
// core means no pinning.
void Pin(int core) {
  if (core < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(core, &set);
  pthread_setaffinity_np(pthread_self(), sizeof set, &set);
}

// Wraps around when there are more threads than cores: with cores 5, 6 and 7, index 4 gives 4 % 3
// = 1, so core 6. An empty list gives -1, which Pin ignores.
int CoreOf(const std::vector<int>& cores, std::size_t index) {
  return cores.empty() ? -1 : cores[index % cores.size()];
}

// "1-3,7" -> 1 2 3 7
std::vector<int> ParseCores(const std::string& text) {
  std::vector<int> cores;
  std::stringstream list(text);
  std::string item;
  while (std::getline(list, item, ',')) {
    // For "1-3" the dash is at 1, which gives first = 1 and last = 3. Without a dash, substr(0,
    // npos) is the whole item and the range is that one number. stoi throws on text that is no
    // number, and main catches that. The node counts are parsed here as well.
    const std::size_t dash = item.find('-');
    const int first = std::stoi(item.substr(0, dash));
    const int last = dash == std::string::npos ? first : std::stoi(item.substr(dash + 1));
    for (int core = first; core <= last; ++core) cores.push_back(core);
  }
  return cores;
}

// Ends the whole process from whichever thread calls it. The driver and probe threads use it for
// their time-outs, so a run that hangs in set-up stops with a message.
[[noreturn]] void Die(const std::string& why) {
  std::fprintf(stderr, "net_load: %s\n", why.c_str());
  std::exit(1);
}

// --------------------------------------------------------------- redis

// A redis-server of the benchmark's own on a free loopback port.
class RedisServer {
 public:
  explicit RedisServer(int core) {
    std::string program;
    // The two system folders are appended so that the search also works with a short or unset
    // PATH. The first folder with an executable redis-server wins, and empty entries are skipped.
    std::stringstream path(std::string(std::getenv("PATH") ? std::getenv("PATH") : "") + ":/usr/bin:/usr/sbin");
    std::string folder;
    while (std::getline(path, folder, ':')) {
      if (!folder.empty() && access((folder + "/redis-server").c_str(), X_OK) == 0) {
        program = folder + "/redis-server";
        break;
      }
    }
    if (program.empty()) Die("several nodes need redis-server (scripts/packages.txt installs it)");
    // The port is left at 0, so the kernel picks a free one and getsockname reads it back. The
    // socket must be closed before the spawn, because redis-server binds the same port itself.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    close(fd);
    // These strings own the text that args points into, so they have to live until posix_spawn has
    // returned.
    const std::vector<std::string> argv = {program, "--port", std::to_string(port), "--bind", "127.0.0.1",
                                           "--save", "", "--appendonly", "no", "--loglevel", "warning"};
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    // posix_spawn finds the end of the argument list by this null pointer.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Keeps the server's standard output out of the benchmark's report. Its standard error still
    // reaches the terminal.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) Die("cannot start redis-server");
    posix_spawn_file_actions_destroy(&actions);
    // Pin works on the calling thread only, so the child process is pinned from outside by its
    // pid.
    if (core >= 0) {
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(core, &set);
      sched_setaffinity(pid, sizeof set, &set);
    }
    const auto start = Clock::now();
    // A started process does not accept connections at once. The constructor retries until a PING
    // is answered, so whoever holds a RedisServer can connect to it, and it gives up after 10
    // seconds.
    while (Seconds(start) < 10.0) {
      std::string error;
      auto connection = server::RedisConnection::Open("127.0.0.1", port, 0.5, error);
      if (connection) {
        const auto pong = connection->Command({"PING"});
        if (pong && pong->text == "PONG") return;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Die("redis-server did not answer");
  }
  // Waiting for the exit reaps the child, so a series of cluster runs does not leave one finished
  // process behind per run.
  ~RedisServer() {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
  }
  std::uint16_t Port() const { return port; }
  // The node a room lives on, by its node id.
  std::string NodeOfRoom(const std::string& room) const {
    // Opens a connection of its own for each call, as the probe thread calls this once per probe
    // room. A failed connection or a missing reply gives an empty string, which RunService's
    // lookup then compares with the node ids.
    std::string error;
    auto connection = server::RedisConnection::Open("127.0.0.1", port, 0.5, error);
    if (!connection) return {};
    const auto reply = connection->Command({"HGET", "gravitag:room:" + room, "node"});
    return reply ? reply->text : std::string();
  }

 private:
  pid_t pid = -1;
  std::uint16_t port = 0;
};

// Until every update sent in the window has arrived, or two seconds: what
// is still missing then counts as lost.
void WaitForTheLast(const SendTimes& times, const Window& window, const std::vector<Deliveries>& deliveries) {
  // Call this after the window is closed and before the drivers are stopped: they service the
  // clients, so no update is received without them. For 1000 updates sent in the window it waits
  // for 1000 * 9 = 9000 arrivals.
  const auto start = Clock::now();
  while (Seconds(start) < 2.0) {
    std::uint64_t received = 0;
    for (const Deliveries& d : deliveries) received += d.received.load(std::memory_order_relaxed);
    if (received >= times.CountIn(window) * kRecipients) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// ---------------------------------------------------------------- service

struct PlayerListener : net::ClientListener {
  // Borrowed pointers, set by DriveServiceRooms before the client connects. OnRpc uses them
  // without a check.
  SendTimes* times = nullptr;
  Window* window = nullptr;
  Deliveries* deliveries = nullptr;
  void OnRpc(const net::RpcMessage& m) override {
    // A gravity switch carries no arguments, so it ends here and is never measured.
    if (m.args.empty() || m.sender == 0) return;
    // The update's number is in the x of a position update and in the float of a speed update. Any
    // other first argument gives tag 0, which SentAt answers with 0, so the message is not
    // counted.
    const auto* first = std::get_if<net::Vec3>(&m.args[0]);
    const auto* speed = std::get_if<float>(&m.args[0]);
    const float tag = first != nullptr ? first->x : speed != nullptr ? *speed : 0.0f;
    const auto seq = static_cast<std::uint32_t>(tag);
    const std::int64_t sentAt = times->SentAt(seq);
    // Decided by send time alone: an update from the warm-up that arrives inside the window is
    // left out, and one sent inside it counts even if it arrives after the close.
    if (sentAt != 0 && window->Holds(sentAt)) deliveries->Count(seq, sentAt);
  }
};

// The listener is declared before the client built on it, so it is destroyed after it. Players are
// held by pointer, which keeps the listener's address fixed while the room's vector grows.
struct Player {
  PlayerListener listener;
  std::unique_ptr<net::Client> client;
  net::ViewId view = 0;
  std::uint16_t port = 0;  // the node it connects to first
  double nextSwitchSeconds = 0.0;
};

// players[0] is the master: it creates the room and sends the position and speed updates for all
// ten characters. The times are seconds since the driving thread began its traffic.
struct Room {
  std::vector<std::unique_ptr<Player>> players;
  double nextPositionSeconds = 0.0;
  double nextSpeedSeconds = 0.0;
  int speedCursor = 0;
};

// Runs the rooms of one thread: set-up, then the traffic until stop.
void DriveServiceRooms(std::vector<Room*> rooms, SendTimes& times, Window& window, std::atomic<int>& ready,
                       std::atomic<bool>& go, std::atomic<bool>& stop, Deliveries& deliveries, std::uint32_t seed,
                       int core) {
  // The stages run in a fixed order: connect, create, join, instance, wait for go, traffic,
  // disconnect. Each stage ends only when all clients of this thread have reached it, because the
  // next one reads their state.
  Pin(core);
  // The seed is fixed per thread, so the starting offsets and switch gaps are drawn from the same
  // random sequence in every run.
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> switchGap(2.0, 5.0);
  // Sized before any client exists, because Count skips the per-update tally for numbers beyond
  // the vector.
  deliveries.perUpdate.assign(times.Size(), 0);
  const auto start = Clock::now();
  const auto pumpAll = [&] {
    for (Room* room : rooms) {
      for (auto& p : room->players) p->client->Service();
    }
  };
  // Services every client of the thread, not just those being waited for, so that rooms already
  // set up stay alive. The 180 seconds are counted from the thread's start and cover all set-up
  // stages together.
  const auto pumpUntil = [&](const char* stage, const auto& done) {
    while (!done()) {
      pumpAll();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      if (Seconds(start) > 180.0) Die(std::string("set-up timed out while ") + stage);
    }
  };
  for (Room* room : rooms) {
    for (auto& p : room->players) {
      p->listener.times = &times;
      p->listener.window = &window;
      p->listener.deliveries = &deliveries;
      net::ClientSettings settings;
      settings.connectTimeoutSeconds = 60.0;
      p->client = std::make_unique<net::Client>(p->listener, settings);
    }
  }
  // A few rooms at a time, so that thousands of handshakes do not overflow
  // the servers' socket buffers at once.
  for (std::size_t first = 0; first < rooms.size(); first += 5) {
    // With 12 rooms the batches are 0 to 4, 5 to 9 and 10 to 11. Each batch is at most 50 clients,
    // and it must be connected before the next one starts.
    const std::size_t last = std::min(rooms.size(), first + 5);
    for (std::size_t r = first; r < last; ++r) {
      for (auto& p : rooms[r]->players) p->client->Connect("127.0.0.1", p->port, "load.1");
    }
    pumpUntil("connecting", [&] {
      for (std::size_t r = first; r < last; ++r) for (auto& p : rooms[r]->players) if (!p->client->IsConnected()) return false;
      return true;
    });
  }
  for (Room* room : rooms) room->players[0]->client->CreateRoom(kPlayersPerRoom, net::RoomOptions{0.0});
  // The joins below read the room's name from its creator, so each creator has to be in its room
  // first.
  pumpUntil("creating rooms", [&] { for (Room* room : rooms) if (!room->players[0]->client->InRoom()) return false; return true; });
  for (Room* room : rooms) {
    for (std::size_t i = 1; i < room->players.size(); ++i) room->players[i]->client->JoinRoom(room->players[0]->client->RoomName());
  }
  pumpUntil("joining", [&] {
    for (Room* room : rooms) for (auto& p : room->players) if (!p->client->InRoom()) return false;
    return true;
  });
  // Each player creates its own character and keeps the view id. The master later uses these ids
  // to send updates on behalf of the others.
  for (Room* room : rooms) for (auto& p : room->players) p->view = p->client->Instantiate("ZippoloPlayer", {}, {});
  pumpUntil("instancing", [&] {
    // Every client must know all ten characters before traffic starts, so that an update never
    // refers to a view its receiver has not yet seen.
    for (Room* room : rooms) for (auto& p : room->players) if (p->client->Views().size() != kPlayersPerRoom) return false;
    return true;
  });
  // RunService releases go only once every driver has counted itself here, so no thread's traffic
  // overlaps another thread's set-up. Until then the clients keep being serviced.
  ready.fetch_add(1);
  while (!go.load()) pumpAll();

  const auto t0 = Clock::now();
  for (Room* room : rooms) {
    // A random offset within one interval spreads the rooms out. Without it, all rooms of a thread
    // would send their position updates in the same pass.
    room->nextPositionSeconds = std::uniform_real_distribution<double>(0.0, kPositionIntervalSeconds)(random);
    room->nextSpeedSeconds = room->nextPositionSeconds;
    for (auto& p : room->players) p->nextSwitchSeconds = switchGap(random);
  }
  while (!stop.load(std::memory_order_relaxed)) {
    // Read once per pass, so every room in the pass is judged against the same time.
    const double now = Seconds(t0);
    for (Room* room : rooms) {
      Player& master = *room->players[0];
      if (now >= room->nextPositionSeconds) {
        // Advances from the due time, not from now, which keeps the average at 10 a second. An
        // update due at 0.30 and sent at 0.34 is followed by one due at 0.40, and a thread that
        // fell behind catches up by one step per pass.
        room->nextPositionSeconds += kPositionIntervalSeconds;
        for (auto& p : room->players) {
          // Each character's update gets a number of its own. The stamp is taken while the
          // arguments are built, so the latency includes the cost of SendRpc.
          const std::vector<net::Value> args = {net::Vec3{static_cast<float>(times.Stamp()), 2.0f, 0.0f},
                                                net::Quat{0.0f, 0.0f, 0.7071068f, 0.7071068f},
                                                net::Vec3{1.0f, 1.0f, 1.0f}};
          master.client->SendRpc(p->view, "UpdatePositionRoationScale", net::RpcTarget::Others, args);
        }
      }
      // One character's speed update every tenth of the interval: 10 a second.
      if (now >= room->nextSpeedSeconds) {
        // The step is 1.0 / 10 = 0.1 s and the cursor moves on by one character each time, so each
        // character gets one speed update per second.
        room->nextSpeedSeconds += kSpeedIntervalSeconds / kPlayersPerRoom;
        Player& character = *room->players[static_cast<std::size_t>(room->speedCursor++ % kPlayersPerRoom)];
        const std::vector<net::Value> args = {static_cast<float>(times.Stamp()), false, true, true, false};
        master.client->SendRpc(character.view, "RPCSendSpeedUpdate", net::RpcTarget::Others, args);
      }
      for (auto& p : room->players) {
        if (now >= p->nextSwitchSeconds) {
          // Counted from now, so a late switch is not made up for, unlike the fixed-rate updates
          // above.
          p->nextSwitchSeconds = now + switchGap(random);
          p->client->SendRpc(p->view, "RPCSwitchGravity", net::RpcTarget::AllBuffered, {});
        }
        // Every client is serviced in every pass, and the loop does not sleep, so the measured
        // latency holds no waiting time of the receiver's own.
        p->client->Service();
      }
    }
  }
  // Disconnecting needs further service calls to reach the servers, hence about 100 ms of pumping
  // before the thread ends. The nodes must still be running at this point.
  for (Room* room : rooms) for (auto& p : room->players) p->client->Disconnect();
  for (int i = 0; i < 50; ++i) {
    pumpAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Times single joins by name while the load runs: each probe is a fresh
// client that connects (not timed), joins a probe room, leaves and goes.
// A probe connected to the room's node joins there; one connected to
// another node is redirected.
class JoinProbes {
 public:
  // A probe room and the index of its node, which is the same index in the list of ports and in
  // RunService's list of nodes.
  struct ProbeRoom {
    std::string name;
    std::size_t node = 0;
  };

  JoinProbes(std::vector<std::uint16_t> nodePorts, int core) : ports(std::move(nodePorts)), pinned(core) {}

  // Runs on the probe thread: makes one probe room per node, services it
  // until go, probes, and services it until stop.
  void Run(const std::function<std::size_t(const std::string&)>& nodeOfRoom, std::atomic<bool>& ready,
           std::atomic<bool>& go, std::atomic<bool>& done, std::atomic<bool>& stop, int count) {
    Pin(pinned);
    for (std::size_t i = 0; i < ports.size(); ++i) {
      // Held by pointer so that the listener given to the client keeps its address when the vector
      // grows.
      auto& host = hosts.emplace_back(std::make_unique<Host>());
      host->client = std::make_unique<net::Client>(host->listener);
      host->client->Connect("127.0.0.1", ports[i], "load.1");
      PumpUntil([&] { return host->client->IsConnected(); });
      host->client->CreateRoom(kPlayersPerRoom, net::RoomOptions{0.0});
      PumpUntil([&] { return host->client->InRoom(); });
      // The node is looked up instead of taken to be i, because a created room lands on the least
      // loaded node, which need not be the one this host connected to.
      rooms.push_back({host->client->RoomName(), nodeOfRoom(host->client->RoomName())});
    }
    // RunService starts the drivers only after this, so the probe rooms are set up before the load
    // begins.
    ready = true;
    while (!go.load()) PumpHosts();
    for (int i = 0; i < count; ++i) {
      // Goes through the probe rooms in turn. With 200 probes and 3 rooms, the first two rooms get
      // 67 local joins each and the third gets 66.
      const ProbeRoom& room = rooms[static_cast<std::size_t>(i) % rooms.size()];
      Probe(room, room.node, localMs);
      // Adds 1 to ports.size() - 1 to the room's node, so the result is never that node itself.
      // For a room on node 2 of three, an even i gives node 0 and an odd i gives node 1. The check
      // on the size also prevents a modulo by zero with a single node.
      if (ports.size() > 1) Probe(room, (room.node + 1 + static_cast<std::size_t>(i) % (ports.size() - 1)) % ports.size(), redirectedMs);
    }
    done = true;
    // The hosts stay connected and in their rooms until the drivers have finished, which needs
    // regular service calls.
    while (!stop.load()) {
      PumpHosts();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto& host : hosts) host->client->Disconnect();
    for (int i = 0; i < 20; ++i) PumpHosts();
  }

  // Milliseconds, written by the probe thread. RunService reads both lists only after joining it.
  std::vector<double> localMs;
  std::vector<double> redirectedMs;

 private:
  struct Host {
    net::ClientListener listener;
    std::unique_ptr<net::Client> client;
  };

  void PumpHosts() {
    for (auto& host : hosts) host->client->Service();
  }
  // Services the hosts and, if given, the probing client until the condition holds. It does not
  // sleep, because a sleep would be added to the measured join times. The 30-second limit applies
  // to each wait.
  template <typename Done>
  void PumpUntil(const Done& done, net::Client* extra = nullptr) {
    const auto start = Clock::now();
    while (!done()) {
      PumpHosts();
      if (extra != nullptr) extra->Service();
      if (Seconds(start) > 30.0) Die("a join probe got no answer within 30 s");
    }
  }
  struct ProbeListener : net::ClientListener {
    bool disconnected = false;
    void OnDisconnected(net::DisconnectCause) override { disconnected = true; }
  };

  void Probe(const ProbeRoom& room, std::size_t node, std::vector<double>& into) {
    // Declared before the client that reports to it, so it is destroyed after it.
    ProbeListener listener;
    net::ClientSettings settings;
    settings.connectTimeoutSeconds = 20.0;  // a busy machine may be slow to connect; that is not timed
    net::Client probe(listener, settings);
    probe.Connect("127.0.0.1", ports[node], "load.1");
    PumpUntil([&] { return probe.IsConnected(); }, &probe);
    // The clock starts only when the connection stands, so the time covers the join alone,
    // including any move to another node.
    const auto start = Clock::now();
    probe.JoinRoom(room.name);
    PumpUntil([&] { return probe.InRoom(); }, &probe);
    into.push_back(Seconds(start) * 1000.0);
    probe.LeaveRoom(false);
    probe.Disconnect();
    // Gone from the room before the next probe comes.
    PumpUntil([&] { return listener.disconnected; }, &probe);
  }

  std::vector<std::uint16_t> ports;
  int pinned = -1;
  std::vector<std::unique_ptr<Host>> hosts;
  std::vector<ProbeRoom> rooms;
};

Result RunService(const Options& options, int nodeCount) {
  // Several nodes can only find each other's rooms through the directory, so the option matters
  // for a single node only.
  const bool directory = options.directory || nodeCount > 1;
  // Declared before the nodes, so it is destroyed after them and the directory outlives every node
  // that uses it.
  std::unique_ptr<RedisServer> redis;
  if (directory) redis = std::make_unique<RedisServer>(options.redisCore);

  std::vector<std::unique_ptr<server::RoomService>> nodes;
  std::vector<std::uint16_t> ports;
  for (int i = 0; i < nodeCount; ++i) {
    server::ServerSettings settings;
    settings.listenHost = "127.0.0.1";
    // Port 0 lets each node take a free one. The real number is read from Port() once Open has
    // succeeded.
    settings.listenPort = 0;
    settings.logLevel = server::LogLevel::Warn;
    settings.statsIntervalSeconds = 0.0;
    // Each node is given room for the clients of the whole cluster, since placement need not be
    // even. The extra 64 clients and 16 rooms are for the probes: there is one probe room per
    // node, and main allows at most 16 nodes.
    settings.maxClients = static_cast<std::size_t>(options.rooms * nodeCount * kPlayersPerRoom + 64);
    settings.maxRooms = static_cast<std::size_t>(options.rooms * nodeCount + 16);
    settings.pollIntervalSeconds = options.pollIntervalSeconds;
    if (directory) {
      settings.redisHost = "127.0.0.1";
      settings.redisPort = redis->Port();
      settings.publicAddress = "127.0.0.1:0";
    }
    auto node = std::make_unique<server::RoomService>(settings);
    std::string error;
    if (!node->Open(error)) Die(error);
    ports.push_back(node->Port());
    nodes.push_back(std::move(node));
  }
  // The directory sees every node before the first create, so rooms spread.
  if (directory) std::this_thread::sleep_for(std::chrono::milliseconds(300));

  Window window;
  std::atomic<bool> stopServers{false};
  std::vector<NodeResult> perNode(static_cast<std::size_t>(nodeCount));
  // Slot i is written only by node i's thread and read after that thread is joined, so plain
  // doubles are enough.
  std::vector<double> cpuAtOpen(perNode.size()), cpuAtClose(perNode.size());
  std::vector<std::thread> serverThreads;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    // i is captured by value because the loop variable changes while the thread starts. Everything
    // else is captured by reference and outlives the threads, which are joined in this function.
    serverThreads.emplace_back([&, i] {
      Pin(CoreOf(options.nodeCores, i));
      bool sawOpen = false;
      bool sawClose = false;
      while (!stopServers.load(std::memory_order_relaxed)) {
        nodes[i]->Poll(0.002);
        // Sampled on the node's own thread, because the clock counts the calling thread. The
        // reading comes after the first poll that ends past the edge of the window, so it can lag
        // by one pass.
        if (!sawOpen && window.IsOpen()) {
          sawOpen = true;
          cpuAtOpen[i] = ThreadCpuSeconds();
        }
        if (!sawClose && window.IsClosed()) {
          sawClose = true;
          cpuAtClose[i] = ThreadCpuSeconds();
        }
      }
      // Closed by the same thread that polled it, after the last poll.
      nodes[i]->Close();
    });
  }

  const int roomCount = options.rooms * nodeCount;
  // Sized once and never resized, because the drivers hold pointers to its elements.
  std::vector<Room> rooms(static_cast<std::size_t>(roomCount));
  for (std::size_t r = 0; r < rooms.size(); ++r) {
    for (int i = 0; i < kPlayersPerRoom; ++i) {
      auto player = std::make_unique<Player>();
      // With three nodes, the master of room 1 connects to node 1, the next players to nodes 2, 0,
      // 1 and so on. This mixes local joins and redirected ones in every room.
      player->port = ports[(r + static_cast<std::size_t>(i)) % ports.size()];
      rooms[r].players.push_back(std::move(player));
    }
  }
  // Never more threads than rooms, because a room is driven by a single thread, and at least one.
  const int threadCount = std::max(1, std::min(options.threads * nodeCount, roomCount));
  // A room sends 110 numbered updates a second, 100 positions and 10 speeds, and 120 leaves a
  // margin. The defaults give 3 * 120 * (10 + 2 + 10) + 1000 = 8920 slots. If long probing fills
  // the table, only updates sent after the window go unnumbered.
  SendTimes times(static_cast<std::size_t>(roomCount * 120 * (options.seconds + options.warmupSeconds + 10) + 1000));

  std::atomic<bool> probesReady{false}, probesGo{false}, probesDone{false}, stopProbes{false};
  JoinProbes probes(ports, options.probeCore);
  // Turns the node id stored in Redis into an index into nodes. Without a directory there is one
  // node, so the answer is 0. It runs on the probe thread, and nodes is not changed after that
  // thread starts.
  const auto nodeOfRoom = [&](const std::string& room) -> std::size_t {
    if (!redis) return 0;
    const std::string id = redis->NodeOfRoom(room);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i]->NodeId() == id) return i;
    }
    return 0;
  };
  std::thread probeThread([&] { probes.Run(nodeOfRoom, probesReady, probesGo, probesDone, stopProbes, options.probes); });
  while (!probesReady.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<bool> stop{false};
  // Sized once: each thread holds a reference to its element, and the atomic inside makes
  // Deliveries impossible to move.
  std::vector<Deliveries> deliveries(static_cast<std::size_t>(threadCount));
  std::vector<std::thread> drivers;
  for (int t = 0; t < threadCount; ++t) {
    std::vector<Room*> mine;
    // Deals the rooms out in steps: with 10 rooms and 4 threads, thread 0 gets rooms 0, 4 and 8
    // and thread 3 gets rooms 3 and 7.
    for (std::size_t r = static_cast<std::size_t>(t); r < rooms.size(); r += static_cast<std::size_t>(threadCount)) mine.push_back(&rooms[r]);
    // std::thread copies its arguments, so std::ref is needed for the objects that the threads
    // share with this function.
    drivers.emplace_back(DriveServiceRooms, mine, std::ref(times), std::ref(window), std::ref(ready), std::ref(go),
                         std::ref(stop), std::ref(deliveries[static_cast<std::size_t>(t)]), 1234u + static_cast<std::uint32_t>(t),
                         CoreOf(options.clientCores, static_cast<std::size_t>(t)));
  }
  while (ready.load() < threadCount) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(options.warmupSeconds));
  // The nodes' counters have been running since set-up, so the window's traffic is the difference
  // between this reading and the one taken after the close.
  std::vector<server::StatsSnapshot> before;
  for (const auto& node : nodes) before.push_back(node->Stats().Snapshot());
  const auto windowStart = Clock::now();
  window.openNs = NowNs();
  std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
  window.closeNs = NowNs();
  // Measured instead of taken from the options, because a sleep can last longer than asked. The
  // rates and CPU shares are divided by this value.
  const double wall = Seconds(windowStart);
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    const server::StatsSnapshot after = nodes[i]->Stats().Snapshot();
    perNode[i].players = static_cast<int>(after.players);
    perNode[i].messagesIn = after.messagesIn - before[i].messagesIn;
    perNode[i].messagesOut = after.messagesOut - before[i].messagesOut;
    perNode[i].bytesIn = after.bytesIn - before[i].bytesIn;
    perNode[i].bytesOut = after.bytesOut - before[i].bytesOut;
  }
  // The traffic goes on while the probes join; the last updates of the
  // window land meanwhile.
  probesGo = true;
  while (!probesDone.load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Must come before stop, since the updates still on their way are received by the drivers.
  WaitForTheLast(times, window, deliveries);
  // The order of shutdown matters: drivers and probes disconnect from running nodes, so the
  // servers stop last. Each join also makes that thread's results safe to read below.
  stop = true;
  for (std::thread& d : drivers) d.join();
  stopProbes = true;
  probeThread.join();
  stopServers = true;
  for (std::thread& s : serverThreads) s.join();

  Result result;
  result.nodes = nodeCount;
  result.directory = directory;
  for (std::size_t i = 0; i < perNode.size(); ++i) perNode[i].cpuSeconds = cpuAtClose[i] - cpuAtOpen[i];
  result.perNode = perNode;
  // Adds up the arrivals of each update over all threads. Every arrival above nine is a duplicate:
  // 11 arrivals of one update count as 2.
  std::vector<std::uint32_t> arrivals(times.Size(), 0);
  for (const Deliveries& d : deliveries) {
    result.latenciesMs.insert(result.latenciesMs.end(), d.latenciesMs.begin(), d.latenciesMs.end());
    result.received += d.received.load();
    for (std::size_t seq = 0; seq < d.perUpdate.size(); ++seq) arrivals[seq] += d.perUpdate[seq];
  }
  for (const std::uint32_t n : arrivals) result.duplicates += n > kRecipients ? n - kRecipients : 0;
  result.expected = times.CountIn(window) * kRecipients;
  result.wallSeconds = wall;
  result.players = roomCount * kPlayersPerRoom;
  result.localJoinMs = probes.localMs;
  result.redirectedJoinMs = probes.redirectedMs;
  return result;
}

// ------------------------------------------------------------ bare ENet

// Payload sizes of the three kinds of message: the encoded arguments of the
// service's messages, so the bare server moves the same application bytes.
constexpr std::size_t kPositionBytes = 48;
constexpr std::size_t kSpeedBytes = 9;
// Too short to hold a number, so receivers skip it, just as the service's clients skip a switch
// without arguments.
constexpr std::size_t kSwitchBytes = 1;

// Each client is an ENet host with a single peer, so it has a socket of its own, as a separate
// player would.
struct BareClient {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;
  double nextSwitchSeconds = 0.0;
};

// Byte 0 holds the size and bytes 1 to 4 the number, in host byte order because both ends are in
// this process. The size must not exceed kPositionBytes, the length of the buffer. With one byte
// there is no space for a number, and none is copied.
void BareSend(BareClient& c, std::size_t size, std::uint32_t seq) {
  std::uint8_t bytes[kPositionBytes] = {};
  bytes[0] = static_cast<std::uint8_t>(size);
  std::memcpy(bytes + 1, &seq, size >= 5 ? 4 : 0);
  // ENet copies the bytes, so the buffer may live on the stack. A packet that was queued belongs
  // to ENet, and one that was refused still belongs to the caller and has to be destroyed here.
  ENetPacket* packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(c.peer, 0, packet) != 0) enet_packet_destroy(packet);
}

// Sends on the same schedule as DriveServiceRooms, so the two results can be compared. The clients
// are already connected when it starts, so there is no set-up stage and no ready count.
void DriveBareRooms(std::vector<std::vector<BareClient>*> rooms, SendTimes& times, Window& window,
                    std::atomic<bool>& go, std::atomic<bool>& stop, Deliveries& deliveries, std::uint32_t seed, int core) {
  Pin(core);
  deliveries.perUpdate.assign(times.Size(), 0);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> switchGap(2.0, 5.0);
  const auto serviceClient = [&](BareClient& c) {
    ENetEvent event;
    // With a time-out of 0 this takes all waiting events and returns without blocking, so one
    // client does not hold up the others on the thread.
    while (enet_host_service(c.host, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) c.connected = true;
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      // Only packets long enough for a number are measured. As in OnRpc, SentAt's 0 removes
      // unnumbered updates, and the window decides by send time.
      if (event.packet->dataLength >= 5) {
        std::uint32_t seq = 0;
        std::memcpy(&seq, event.packet->data + 1, 4);
        const std::int64_t sentAt = times.SentAt(seq);
        if (sentAt != 0 && window.Holds(sentAt)) deliveries.Count(seq, sentAt);
      }
      enet_packet_destroy(event.packet);
    }
    // Sends what is queued now instead of at this client's next service call.
    enet_host_flush(c.host);
  };
  while (!go.load()) {
    for (auto* room : rooms) for (BareClient& c : *room) serviceClient(c);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const auto t0 = Clock::now();
  std::vector<double> nextPosition(rooms.size());
  std::vector<double> nextSpeed(rooms.size());
  for (std::size_t r = 0; r < rooms.size(); ++r) {
    nextPosition[r] = nextSpeed[r] = std::uniform_real_distribution<double>(0.0, kPositionIntervalSeconds)(random);
    for (BareClient& c : *rooms[r]) c.nextSwitchSeconds = switchGap(random);
  }
  while (!stop.load(std::memory_order_relaxed)) {
    const double now = Seconds(t0);
    for (std::size_t r = 0; r < rooms.size(); ++r) {
      auto& room = *rooms[r];
      if (now >= nextPosition[r]) {
        nextPosition[r] += kPositionIntervalSeconds;
        // The master sends ten packets, one per character and each with a number of its own, like
        // the service's master.
        for (int i = 0; i < kPlayersPerRoom; ++i) BareSend(room[0], kPositionBytes, times.Stamp());
      }
      if (now >= nextSpeed[r]) {
        nextSpeed[r] += kSpeedIntervalSeconds / kPlayersPerRoom;
        BareSend(room[0], kSpeedBytes, times.Stamp());
      }
      for (BareClient& c : room) {
        if (now >= c.nextSwitchSeconds) {
          c.nextSwitchSeconds = now + switchGap(random);
          BareSend(c, kSwitchBytes, 0);
        }
        serviceClient(c);
      }
    }
  }
}

Result RunBare(const Options& options) {
  const int players = options.rooms * kPlayersPerRoom;
  ENetAddress address{};
  // Port 0 takes a free one, and the bound address is read back below for the clients to connect
  // to.
  enet_address_set_host(&address, "127.0.0.1");
  address.port = 0;
  ENetHost* server = enet_host_create(&address, static_cast<std::size_t>(players + 16), 2, 0, 0);
  ENetAddress bound{};
  enet_socket_get_address(server->socket, &bound);
  std::atomic<bool> stopServer{false};
  // Only the server thread writes these, so its separate loads and stores lose nothing. They are
  // atomic because the main thread reads them at both ends of the window.
  std::atomic<std::uint64_t> messagesIn{0}, messagesOut{0}, bytesIn{0}, bytesOut{0};
  double cpuAtOpen = 0.0, cpuAtClose = 0.0;
  Window window;
  // The whole of the bare server: peers in rooms of ten by connection
  // order, every packet copied once and sent to the other nine.
  std::thread serverThread([&] {
    Pin(CoreOf(options.nodeCores, 0));
    std::vector<std::vector<ENetPeer*>> roomPeers(static_cast<std::size_t>(options.rooms));
    int connectedCount = 0;
    bool sawOpen = false, sawClose = false;
    while (!stopServer.load(std::memory_order_relaxed)) {
      ENetEvent event;
      // Waits up to 2 ms for a first event, then check_events takes the ones already queued
      // without waiting. The loop therefore returns often enough to notice the window and the stop
      // flag.
      int r = enet_host_service(server, &event, 2);
      while (r > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
          // Connections 0 to 9 form room 0, and connection 23 goes to 23 / 10 = room 2. The room
          // number itself is stored in the peer's data pointer. roomPeers has exactly
          // options.rooms entries, so there must be no more than ten connects per room.
          const int room = connectedCount++ / kPlayersPerRoom;
          event.peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(room));
          roomPeers[static_cast<std::size_t>(room)].push_back(event.peer);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          const auto room = static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(event.peer->data));
          messagesIn.store(messagesIn.load() + 1);
          bytesIn.store(bytesIn.load() + event.packet->dataLength);
          // One packet is queued for all nine receivers. ENet counts the references and frees it
          // after the last one is done.
          ENetPacket* out = enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE);
          std::size_t n = 0;
          for (ENetPeer* p : roomPeers[room]) {
            if (p != event.peer && enet_peer_send(p, 0, out) == 0) ++n;
          }
          // If no peer accepted the packet, ENet holds no reference and will not free it, so it is
          // destroyed here.
          if (out->referenceCount == 0) enet_packet_destroy(out);
          messagesOut.store(messagesOut.load() + n);
          bytesOut.store(bytesOut.load() + n * event.packet->dataLength);
          enet_packet_destroy(event.packet);
        }
        r = enet_host_check_events(server, &event);
      }
      if (!sawOpen && window.IsOpen()) { sawOpen = true; cpuAtOpen = ThreadCpuSeconds(); }
      if (!sawClose && window.IsClosed()) { sawClose = true; cpuAtClose = ThreadCpuSeconds(); }
    }
  });

  // Sized in full before any thread starts, because the drivers keep pointers to the rooms.
  std::vector<std::vector<BareClient>> rooms(static_cast<std::size_t>(options.rooms), std::vector<BareClient>(kPlayersPerRoom));
  ENetAddress target{};
  enet_address_set_host(&target, "127.0.0.1");
  target.port = bound.port;
  // Connect one at a time so that the connection order groups the rooms.
  for (auto& room : rooms) {
    for (BareClient& c : room) {
      c.host = enet_host_create(nullptr, 1, 2, 0, 0);
      c.peer = enet_host_connect(c.host, &target, 2, 0);
      const auto start = Clock::now();
      while (!c.connected) {
        ENetEvent event;
        if (enet_host_service(c.host, &event, 1) > 0 && event.type == ENET_EVENT_TYPE_CONNECT) c.connected = true;
        if (Seconds(start) > 10.0) Die("bare connect timed out");
      }
    }
  }
  const int threadCount = std::max(1, std::min(options.threads, options.rooms));
  // Sized as in RunService, but with 5 spare seconds instead of 10, because no probes prolong the
  // traffic here.
  SendTimes times(static_cast<std::size_t>(options.rooms * 120 * (options.seconds + options.warmupSeconds + 5) + 1000));
  std::atomic<bool> go{false}, stop{false};
  std::vector<Deliveries> deliveries(static_cast<std::size_t>(threadCount));
  std::vector<std::thread> drivers;
  for (int t = 0; t < threadCount; ++t) {
    std::vector<std::vector<BareClient>*> mine;
    for (std::size_t r = static_cast<std::size_t>(t); r < rooms.size(); r += static_cast<std::size_t>(threadCount)) mine.push_back(&rooms[r]);
    drivers.emplace_back(DriveBareRooms, mine, std::ref(times), std::ref(window), std::ref(go), std::ref(stop),
                         std::ref(deliveries[static_cast<std::size_t>(t)]), 4321u + static_cast<std::uint32_t>(t),
                         CoreOf(options.clientCores, static_cast<std::size_t>(t)));
  }
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(options.warmupSeconds));
  // Readings at the end of the warm-up, subtracted below so that connecting and warm-up traffic
  // are left out.
  const std::uint64_t in0 = messagesIn, out0 = messagesOut, bin0 = bytesIn, bout0 = bytesOut;
  const auto windowStart = Clock::now();
  window.openNs = NowNs();
  std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
  window.closeNs = NowNs();
  Result result;
  result.wallSeconds = Seconds(windowStart);
  NodeResult node;
  node.messagesIn = messagesIn - in0;
  node.messagesOut = messagesOut - out0;
  node.bytesIn = bytesIn - bin0;
  node.bytesOut = bytesOut - bout0;
  WaitForTheLast(times, window, deliveries);
  // The hosts are destroyed only after the threads that use them have been joined, since an ENet
  // host must not be used from two threads at once. The server stops after the drivers, so it
  // relays until their last pass.
  stop = true;
  for (std::thread& d : drivers) d.join();
  stopServer = true;
  serverThread.join();
  for (auto& room : rooms) for (BareClient& c : room) enet_host_destroy(c.host);
  enet_host_destroy(server);
  std::vector<std::uint32_t> arrivals(times.Size(), 0);
  for (const Deliveries& d : deliveries) {
    result.latenciesMs.insert(result.latenciesMs.end(), d.latenciesMs.begin(), d.latenciesMs.end());
    result.received += d.received.load();
    for (std::size_t seq = 0; seq < d.perUpdate.size(); ++seq) arrivals[seq] += d.perUpdate[seq];
  }
  for (const std::uint32_t n : arrivals) result.duplicates += n > kRecipients ? n - kRecipients : 0;
  result.expected = times.CountIn(window) * kRecipients;
  // Read only after the server thread was joined, because that thread writes both samples.
  node.cpuSeconds = cpuAtClose - cpuAtOpen;
  node.players = players;
  result.perNode = {node};
  result.players = players;
  return result;
}

// -------------------------------------------------------------- report

// Header bytes the service adds to one relayed call: the relay packet less
// the encoded arguments, for the views, procedure numbers and actors of a
// ten-player room and a clock past 65 seconds.
std::size_t RelayHeaderBytes(const std::vector<net::Value>& args) {
  // Encodes the arguments alone and then the whole relay packet around the same bytes, so the
  // difference in size is the header.
  proto::MessageWriter encodedArgs;
  encodedArgs.TypedValues(args);
  proto::MessageWriter relay;
  // MessagePack uses more bytes for larger integers, so these sample values decide the result.
  // 100000 no longer fits in 16 bits, as with the clock of a longer match.
  proto::EncodeRpcRelay(relay, 10001, 2, 10, 100000, encodedArgs.Bytes());
  return relay.Size() - encodedArgs.Size();
}

struct Totals {
  double playersPerCore = 0.0;     // the sum over nodes, each on a core of its own
  double relayedPerCpuSecond = 0.0;
};

Totals Report(const std::string& name, const Result& r) {
  Totals totals;
  std::uint64_t messagesIn = 0, messagesOut = 0, bytesIn = 0, bytesOut = 0;
  std::printf("%s: %d players in %d rooms, %.1f s measured\n", name.c_str(), r.players, r.players / kPlayersPerRoom,
              r.wallSeconds);
  for (std::size_t i = 0; i < r.perNode.size(); ++i) {
    const NodeResult& n = r.perNode[i];
    // 30 players served with 0.5 CPU seconds in a 10-second window use 0.05 of a core, which
    // scales to 600 players per core. A share of 0 gives 0 instead of a division by zero.
    const double share = n.cpuSeconds / r.wallSeconds;
    const double perCore = share > 0 ? n.players / share : 0.0;
    const double relayed = static_cast<double>(n.messagesOut) / std::max(1e-9, n.cpuSeconds);
    if (r.perNode.size() > 1) {
      std::printf("  node %zu           %d players, %.1f %% of a core -> %.0f players per core, %.0f relayed msg per CPU s\n",
                  i + 1, n.players, 100.0 * share, perCore, relayed);
    }
    // Summed, not averaged: with each node on a core of its own, the sum is what the whole cluster
    // could carry.
    totals.playersPerCore += perCore;
    totals.relayedPerCpuSecond += relayed;
    messagesIn += n.messagesIn;
    messagesOut += n.messagesOut;
    bytesIn += n.bytesIn;
    bytesOut += n.bytesOut;
  }
  // Multiplying a count by this gives the average per player and second, seen from the server:
  // "in" is what it received.
  const double perClient = 1.0 / (r.wallSeconds * r.players);
  std::printf("  relay latency    p50 %.3f ms, p99 %.3f ms, max %.3f ms (%zu samples)\n", Percentile(r.latenciesMs, 0.50),
              Percentile(r.latenciesMs, 0.99), Percentile(r.latenciesMs, 1.0), r.latenciesMs.size());
  std::printf("  deliveries       %llu of %llu expected for the updates sent in the window, %llu duplicates\n",
              static_cast<unsigned long long>(r.received), static_cast<unsigned long long>(r.expected),
              static_cast<unsigned long long>(r.duplicates));
  std::printf("  per client       in %.1f msg/s %.0f B/s, out %.1f msg/s %.0f B/s (application bytes at the server)\n",
              static_cast<double>(messagesIn) * perClient, static_cast<double>(bytesIn) * perClient,
              static_cast<double>(messagesOut) * perClient, static_cast<double>(bytesOut) * perClient);
  if (r.perNode.size() == 1) {
    const double share = r.perNode[0].cpuSeconds / r.wallSeconds;
    std::printf("  server CPU       %.1f %% of a core -> %.0f players per core\n", 100.0 * share, totals.playersPerCore);
  } else {
    std::printf("  cluster          %.0f players per core summed over %zu nodes (one core each)\n", totals.playersPerCore,
                r.perNode.size());
  }
  std::printf("  throughput       %.0f relayed messages per server CPU second%s; %.0f relayed per second in the run\n",
              totals.relayedPerCpuSecond, r.perNode.size() > 1 ? " (sum over nodes)" : "",
              static_cast<double>(messagesOut) / r.wallSeconds);
  // The minimum of 1 avoids a division by zero when nothing was relayed.
  std::printf("  average relayed packet %.1f B\n", static_cast<double>(bytesOut) / std::max<std::uint64_t>(1, messagesOut));
  // Left out for the bare server, which has no joins, and when no probes were asked for.
  if (!r.localJoinMs.empty()) {
    std::printf("  join by name     p50 %.3f ms, p99 %.3f ms on the room's node (%zu joins%s)\n",
                Percentile(r.localJoinMs, 0.50), Percentile(r.localJoinMs, 0.99), r.localJoinMs.size(),
                r.directory ? ", one Redis round trip" : ", no directory");
  }
  if (!r.redirectedJoinMs.empty()) {
    std::printf("  join by name     p50 %.3f ms, p99 %.3f ms redirected from another node (%zu joins)\n",
                Percentile(r.redirectedJoinMs, 0.50), Percentile(r.redirectedJoinMs, 0.99), r.redirectedJoinMs.size());
  }
  return totals;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  std::string nodeList = "1";
  std::string nodeCores;
  std::string clientCores;
  CLI::App app{"Load generator for the room service: R rooms of 10 clients on each node at the game's rates, "
               "against the service (one node or a cluster on a Redis of its own) and against a bare ENet "
               "fan-out server."};
  app.add_option("--rooms", options.rooms, "Rooms of 10 clients on each node")->check(CLI::Range(1, 400));
  app.add_option("--seconds", options.seconds, "Measured seconds per run")->check(CLI::Range(1.0, 600.0));
  app.add_option("--warmup", options.warmupSeconds, "Seconds of traffic before measuring")->check(CLI::Range(0.0, 60.0));
  app.add_option("--threads", options.threads, "Client threads per node")->check(CLI::Range(1, 64));
  app.add_option("--poll-interval", options.pollIntervalSeconds,
                 "The service's shortest time between loop passes, seconds; the bare server never waits")
      ->check(CLI::Range(0.0, 0.1));
  app.add_option("--mode", options.mode, "service, bare or both")->check(CLI::IsMember({"service", "bare", "both"}));
  app.add_option("--nodes", nodeList,
                 "Node counts of the service runs, e.g. 1,2,3; several nodes share a room directory in a "
                 "redis-server the benchmark starts");
  app.add_flag("--directory", options.directory, "Give a single node the Redis directory too");
  app.add_option("--node-cores", nodeCores, "Cores for the nodes, one each, e.g. 1-3");
  app.add_option("--client-cores", clientCores, "Cores the client threads are spread over, e.g. 5-14");
  app.add_option("--probe-core", options.probeCore, "Core of the join probes");
  app.add_option("--redis-core", options.redisCore, "Core of the redis-server");
  app.add_option("--probes", options.probes, "Timed joins of each kind per run")->check(CLI::Range(0, 100000));
  // Returns from main by itself after --help or an invalid option, so the code below sees only
  // values within the ranges above.
  CLI11_PARSE(app, argc, argv);
  try {
    options.nodeCounts.clear();
    // Node counts use the same syntax as the core lists, so "1-3" means runs with 1, 2 and 3
    // nodes, one after the other.
    for (const int n : ParseCores(nodeList)) options.nodeCounts.push_back(n);
    options.nodeCores = nodeCores.empty() ? std::vector<int>{} : ParseCores(nodeCores);
    options.clientCores = clientCores.empty() ? std::vector<int>{} : ParseCores(clientCores);
  } catch (const std::exception&) {
    Die("--nodes and the core lists take numbers and ranges such as 1-3,5");
  }
  for (const int n : options.nodeCounts) {
    if (n < 1 || n > 16) Die("--nodes takes 1 to 16 nodes per run");
  }
  // The bare server is a single process, so "both" is allowed for exactly one node. That also
  // makes the final comparison with it one server against one.
  if (options.mode != "service" && options.nodeCounts != std::vector<int>{1}) {
    Die("several nodes are measured with --mode service");
  }

  // Every client is a socket of its own.
  rlimit files{};
  // Raises the soft limit on open files to the hard one, which needs no privileges. It must happen
  // before the runs open their sockets.
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  // Needed before the direct ENet calls that RunBare makes.
  enet_initialize();

  std::printf("wire: relay header %zu B for a position update (args %zu B), %zu B for a speed update, %zu B for a switch\n",
              RelayHeaderBytes({net::Vec3{}, net::Quat{}, net::Vec3{}}), kPositionBytes,
              RelayHeaderBytes({0.0f, false, false, false, false}), RelayHeaderBytes({}));
  double ours = 0.0;
  double bare = 0.0;
  std::vector<std::pair<int, Totals>> runs;
  if (options.mode != "bare") {
    for (const int n : options.nodeCounts) {
      const Result r = RunService(options, n);
      const std::string name = n == 1 && !r.directory ? std::string("service")
                                                      : "service, " + std::to_string(n) + (n == 1 ? " node" : " nodes") +
                                                            " on a Redis directory";
      const Totals totals = Report(name, r);
      runs.emplace_back(n, totals);
      // Holds the last run's value. The comparison with the bare server only happens in mode
      // "both", where there is a single service run.
      ours = totals.relayedPerCpuSecond;
    }
  }
  if (options.mode != "service") {
    bare = Report("bare ENet fan-out", RunBare(options)).relayedPerCpuSecond;
  }
  if (ours > 0 && bare > 0) std::printf("service throughput is %.0f %% of the bare fan-out's\n", 100.0 * ours / bare);
  // Compares each later run with the first, whatever its node count: --nodes 2,4 prints "2 -> 4".
  // A single run prints nothing here.
  for (std::size_t i = 1; i < runs.size(); ++i) {
    std::printf("%d -> %d nodes: total throughput x%.2f, players per core summed x%.2f\n", runs[0].first, runs[i].first,
                runs[i].second.relayedPerCpuSecond / runs[0].second.relayedPerCpuSecond,
                runs[i].second.playersPerCore / runs[0].second.playersPerCore);
  }
  return 0;
}
