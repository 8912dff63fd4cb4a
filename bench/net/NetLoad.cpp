// Load generator for the room service: R rooms of 10 clients at the game's
// rates, against the service and against a bare ENet fan-out server that
// relays the same traffic without any protocol, which is the limit.
//
//   net_load                    # 3 rooms, 10 s each mode (under a minute)
//   net_load --rooms 300 --threads 12 --seconds 20
//
// Traffic per room, as an online match makes it: the master client sends a
// position update for each of 10 characters 10 times a second
// ("UpdatePositionRoationScale": 3-vector, rotation, 3-vector) and a state
// update per character once a second ("RPCSendSpeedUpdate": float, 4 bools),
// both to the others; every player switches gravity every 2 to 5 seconds
// ("RPCSwitchGravity" to all, buffered). Latency is measured from the send
// call to the receiver's notification, on one clock, for the two updates.

#include <enet/enet.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>

#include "server/RoomService.h"
#include "server/protocol/Messages.h"
#include "services/net/Client.h"

namespace {

namespace proto = net::protocol;
using Clock = std::chrono::steady_clock;

constexpr int kPlayersPerRoom = 10;
constexpr double kPositionIntervalSeconds = 0.1;
constexpr double kSpeedIntervalSeconds = 1.0;

// Send time of every numbered update, written by the sending thread and read
// by the receiving ones. The number travels in the first float argument,
// which holds whole numbers exactly up to 2^24.
class SendTimes {
 public:
  explicit SendTimes(std::size_t capacity) : slots(new std::atomic<std::int64_t>[capacity]), size(capacity) {}
  // 0 when the table is full: that update is not measured.
  std::uint32_t Stamp() {
    const std::uint32_t seq = next.fetch_add(1, std::memory_order_relaxed) + 1;
    if (seq >= size) return 0;
    slots[seq].store(NowNs(), std::memory_order_release);
    return seq;
  }
  std::int64_t SentAt(std::uint32_t seq) const {
    return seq == 0 || seq >= size ? 0 : slots[seq].load(std::memory_order_acquire);
  }
  static std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
  }

 private:
  std::unique_ptr<std::atomic<std::int64_t>[]> slots;
  std::size_t size = 0;
  std::atomic<std::uint32_t> next{0};
};

struct Options {
  int rooms = 3;
  double seconds = 10.0;
  double warmupSeconds = 2.0;
  int threads = 4;
  std::string mode = "both";
  double pollIntervalSeconds = 0.0;
};

struct Result {
  std::vector<double> latenciesMs;
  double serverCpuSeconds = 0.0;
  double wallSeconds = 0.0;
  std::uint64_t messagesIn = 0;
  std::uint64_t messagesOut = 0;
  std::uint64_t bytesIn = 0;
  std::uint64_t bytesOut = 0;
  std::uint64_t updatesSent = 0;  // position and speed updates, each relayed to 9
  std::uint64_t updatesReceived = 0;
  int players = 0;
};

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Percentile(std::vector<double>& values, double p) {
  if (values.empty()) return 0.0;
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
  return values[index];
}

// What the timed window saw on the server: counters at its start and end.
struct Window {
  std::atomic<bool> open{false};
  std::atomic<bool> closed{false};
};

// ---------------------------------------------------------------- service

struct PlayerListener : net::ClientListener {
  SendTimes* times = nullptr;
  Window* window = nullptr;
  std::vector<double>* latencies = nullptr;
  std::uint64_t received = 0;
  bool joinFailed = false;
  void OnJoinRoomFailed(net::JoinFailCause) override { joinFailed = true; }
  void OnRpc(const net::RpcMessage& m) override {
    if (m.args.empty() || m.sender == 0) return;
    const auto* first = std::get_if<net::Vec3>(&m.args[0]);
    const auto* speed = std::get_if<float>(&m.args[0]);
    const float tag = first != nullptr ? first->x : speed != nullptr ? *speed : 0.0f;
    const std::int64_t sentAt = times->SentAt(static_cast<std::uint32_t>(tag));
    if (sentAt == 0 || !window->open.load(std::memory_order_relaxed) || window->closed.load(std::memory_order_relaxed)) return;
    ++received;
    latencies->push_back(static_cast<double>(SendTimes::NowNs() - sentAt) / 1e6);
  }
};

struct Player {
  PlayerListener listener;
  std::unique_ptr<net::Client> client;
  net::ViewId view = 0;
  double nextSwitchSeconds = 0.0;
};

struct Room {
  std::vector<std::unique_ptr<Player>> players;
  double nextPositionSeconds = 0.0;
  double nextSpeedSeconds = 0.0;
  int speedCursor = 0;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Runs the rooms of one thread: set-up, then the traffic until stop.
void DriveServiceRooms(std::vector<Room*> rooms, std::uint16_t port, SendTimes& times, Window& window,
                       std::atomic<int>& ready, std::atomic<bool>& go, std::atomic<bool>& stop,
                       std::vector<double>& latencies, std::uint64_t& sent, std::uint64_t& received,
                       std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> switchGap(2.0, 5.0);
  const auto start = Clock::now();
  const auto pumpAll = [&] {
    for (Room* room : rooms) {
      for (auto& p : room->players) p->client->Service();
    }
  };
  const auto pumpUntil = [&](const char* stage, const auto& done) {
    while (!done()) {
      pumpAll();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      if (Seconds(start) > 120.0) {
        std::fprintf(stderr, "net_load: set-up timed out while %s\n", stage);
        std::exit(1);
      }
    }
  };
  for (Room* room : rooms) {
    for (auto& p : room->players) {
      p->listener.times = &times;
      p->listener.window = &window;
      p->listener.latencies = &latencies;
      net::ClientSettings settings;
      settings.connectTimeoutSeconds = 60.0;
      p->client = std::make_unique<net::Client>(p->listener, settings);
    }
  }
  // A few rooms at a time, so that thousands of handshakes do not overflow
  // the server's socket buffer at once.
  for (std::size_t first = 0; first < rooms.size(); first += 5) {
    const std::size_t last = std::min(rooms.size(), first + 5);
    for (std::size_t r = first; r < last; ++r) {
      for (auto& p : rooms[r]->players) p->client->Connect("127.0.0.1", port, "load.1");
    }
    pumpUntil("connecting", [&] {
      for (std::size_t r = first; r < last; ++r) for (auto& p : rooms[r]->players) if (!p->client->IsConnected()) return false;
      return true;
    });
  }
  pumpUntil("connecting", [&] {
    for (Room* room : rooms) for (auto& p : room->players) if (!p->client->IsConnected()) return false;
    return true;
  });
  for (Room* room : rooms) room->players[0]->client->CreateRoom(kPlayersPerRoom);
  pumpUntil("creating rooms", [&] { for (Room* room : rooms) if (!room->players[0]->client->InRoom()) return false; return true; });
  for (Room* room : rooms) {
    for (std::size_t i = 1; i < room->players.size(); ++i) room->players[i]->client->JoinRoom(room->players[0]->client->RoomName());
  }
  pumpUntil("joining", [&] {
    for (Room* room : rooms) for (auto& p : room->players) if (!p->client->InRoom()) return false;
    return true;
  });
  for (Room* room : rooms) for (auto& p : room->players) p->view = p->client->Instantiate("ZippoloPlayer", {}, {});
  pumpUntil("instancing", [&] {
    for (Room* room : rooms) for (auto& p : room->players) if (p->client->Views().size() != kPlayersPerRoom) return false;
    return true;
  });
  ready.fetch_add(1);
  while (!go.load()) pumpAll();

  const auto t0 = Clock::now();
  for (Room* room : rooms) {
    room->nextPositionSeconds = std::uniform_real_distribution<double>(0.0, kPositionIntervalSeconds)(random);
    room->nextSpeedSeconds = room->nextPositionSeconds;
    for (auto& p : room->players) p->nextSwitchSeconds = switchGap(random);
  }
  while (!stop.load(std::memory_order_relaxed)) {
    const double now = Seconds(t0);
    const bool counting = window.open.load(std::memory_order_relaxed) && !window.closed.load(std::memory_order_relaxed);
    for (Room* room : rooms) {
      Player& master = *room->players[0];
      if (now >= room->nextPositionSeconds) {
        room->nextPositionSeconds += kPositionIntervalSeconds;
        for (auto& p : room->players) {
          const std::vector<net::Value> args = {net::Vec3{static_cast<float>(times.Stamp()), 2.0f, 0.0f},
                                                net::Quat{0.0f, 0.0f, 0.7071068f, 0.7071068f},
                                                net::Vec3{1.0f, 1.0f, 1.0f}};
          master.client->SendRpc(p->view, "UpdatePositionRoationScale", net::RpcTarget::Others, args);
          if (counting) ++sent;
        }
      }
      // One character's speed update every tenth of the interval: 10 a second.
      if (now >= room->nextSpeedSeconds) {
        room->nextSpeedSeconds += kSpeedIntervalSeconds / kPlayersPerRoom;
        Player& character = *room->players[static_cast<std::size_t>(room->speedCursor++ % kPlayersPerRoom)];
        const std::vector<net::Value> args = {static_cast<float>(times.Stamp()), false, true, true, false};
        master.client->SendRpc(character.view, "RPCSendSpeedUpdate", net::RpcTarget::Others, args);
        if (counting) ++sent;
      }
      for (auto& p : room->players) {
        if (now >= p->nextSwitchSeconds) {
          p->nextSwitchSeconds = now + switchGap(random);
          p->client->SendRpc(p->view, "RPCSwitchGravity", net::RpcTarget::AllBuffered, {});
        }
        p->client->Service();
      }
    }
  }
  for (Room* room : rooms) for (auto& p : room->players) received += p->listener.received;
  for (Room* room : rooms) for (auto& p : room->players) p->client->Disconnect();
  for (int i = 0; i < 50; ++i) {
    pumpAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

Result RunService(const Options& options) {
  server::ServerSettings settings;
  settings.listenHost = "127.0.0.1";
  settings.listenPort = 0;
  settings.logLevel = server::LogLevel::Warn;
  settings.statsIntervalSeconds = 0.0;
  settings.maxClients = static_cast<std::size_t>(options.rooms * kPlayersPerRoom + 16);
  settings.maxRooms = static_cast<std::size_t>(options.rooms + 16);
  settings.pollIntervalSeconds = options.pollIntervalSeconds;
  server::RoomService service(settings);
  std::string error;
  if (!service.Open(error)) {
    std::fprintf(stderr, "net_load: %s\n", error.c_str());
    std::exit(1);
  }
  std::atomic<bool> stopServer{false};
  std::atomic<double> cpuAtOpen{0.0};
  std::atomic<double> cpuAtClose{0.0};
  Window window;
  std::thread serverThread([&] {
    bool sawOpen = false;
    bool sawClose = false;
    while (!stopServer.load(std::memory_order_relaxed)) {
      service.Poll(0.002);
      if (!sawOpen && window.open.load()) {
        sawOpen = true;
        cpuAtOpen = ThreadCpuSeconds();
      }
      if (!sawClose && window.closed.load()) {
        sawClose = true;
        cpuAtClose = ThreadCpuSeconds();
      }
    }
    service.Close();
  });

  std::vector<Room> rooms(static_cast<std::size_t>(options.rooms));
  for (Room& room : rooms) {
    for (int i = 0; i < kPlayersPerRoom; ++i) room.players.push_back(std::make_unique<Player>());
  }
  const int threadCount = std::max(1, std::min(options.threads, options.rooms));
  SendTimes times(static_cast<std::size_t>(options.rooms * 120 * (options.seconds + options.warmupSeconds + 5) + 1000));
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<bool> stop{false};
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(threadCount));
  std::vector<std::uint64_t> sent(static_cast<std::size_t>(threadCount), 0);
  std::vector<std::uint64_t> received(static_cast<std::size_t>(threadCount), 0);
  std::vector<std::thread> drivers;
  for (int t = 0; t < threadCount; ++t) {
    std::vector<Room*> mine;
    for (std::size_t r = static_cast<std::size_t>(t); r < rooms.size(); r += static_cast<std::size_t>(threadCount)) mine.push_back(&rooms[r]);
    drivers.emplace_back(DriveServiceRooms, mine, service.Port(), std::ref(times), std::ref(window), std::ref(ready),
                         std::ref(go), std::ref(stop), std::ref(latencies[static_cast<std::size_t>(t)]),
                         std::ref(sent[static_cast<std::size_t>(t)]), std::ref(received[static_cast<std::size_t>(t)]),
                         1234u + static_cast<std::uint32_t>(t));
  }
  while (ready.load() < threadCount) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(options.warmupSeconds));
  const server::StatsSnapshot before = service.Stats().Snapshot();
  const auto windowStart = Clock::now();
  window.open = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
  window.closed = true;
  const server::StatsSnapshot after = service.Stats().Snapshot();
  const double wall = Seconds(windowStart);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // let the last updates land
  stop = true;
  for (std::thread& d : drivers) d.join();
  stopServer = true;
  serverThread.join();

  Result result;
  for (auto& l : latencies) result.latenciesMs.insert(result.latenciesMs.end(), l.begin(), l.end());
  for (auto s : sent) result.updatesSent += s;
  for (auto r : received) result.updatesReceived += r;
  result.serverCpuSeconds = cpuAtClose - cpuAtOpen;
  result.wallSeconds = wall;
  result.messagesIn = after.messagesIn - before.messagesIn;
  result.messagesOut = after.messagesOut - before.messagesOut;
  result.bytesIn = after.bytesIn - before.bytesIn;
  result.bytesOut = after.bytesOut - before.bytesOut;
  result.players = options.rooms * kPlayersPerRoom;
  return result;
}

// ------------------------------------------------------------ bare ENet

// Payload sizes of the three kinds of message: the encoded arguments of the
// service's messages, so the bare server moves the same application bytes.
constexpr std::size_t kPositionBytes = 48;
constexpr std::size_t kSpeedBytes = 9;
constexpr std::size_t kSwitchBytes = 1;

struct BareClient {
  ENetHost* host = nullptr;
  ENetPeer* peer = nullptr;
  bool connected = false;
  double nextSwitchSeconds = 0.0;
};

void BareSend(BareClient& c, std::size_t size, std::uint32_t seq) {
  std::uint8_t bytes[kPositionBytes] = {};
  bytes[0] = static_cast<std::uint8_t>(size);
  std::memcpy(bytes + 1, &seq, size >= 5 ? 4 : 0);
  ENetPacket* packet = enet_packet_create(bytes, size, ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(c.peer, 0, packet) != 0) enet_packet_destroy(packet);
}

void DriveBareRooms(std::vector<std::vector<BareClient>*> rooms, SendTimes& times, Window& window,
                    std::atomic<bool>& go, std::atomic<bool>& stop, std::vector<double>& latencies,
                    std::uint64_t& sent, std::uint64_t& received, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> switchGap(2.0, 5.0);
  const auto serviceClient = [&](BareClient& c) {
    ENetEvent event;
    while (enet_host_service(c.host, &event, 0) > 0) {
      if (event.type == ENET_EVENT_TYPE_CONNECT) c.connected = true;
      if (event.type != ENET_EVENT_TYPE_RECEIVE) continue;
      if (event.packet->dataLength >= 5 && window.open.load(std::memory_order_relaxed) &&
          !window.closed.load(std::memory_order_relaxed)) {
        std::uint32_t seq = 0;
        std::memcpy(&seq, event.packet->data + 1, 4);
        const std::int64_t sentAt = times.SentAt(seq);
        if (sentAt != 0) {
          ++received;
          latencies.push_back(static_cast<double>(SendTimes::NowNs() - sentAt) / 1e6);
        }
      }
      enet_packet_destroy(event.packet);
    }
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
    const bool counting = window.open.load(std::memory_order_relaxed) && !window.closed.load(std::memory_order_relaxed);
    for (std::size_t r = 0; r < rooms.size(); ++r) {
      auto& room = *rooms[r];
      if (now >= nextPosition[r]) {
        nextPosition[r] += kPositionIntervalSeconds;
        for (int i = 0; i < kPlayersPerRoom; ++i) {
          BareSend(room[0], kPositionBytes, times.Stamp());
          if (counting) ++sent;
        }
      }
      if (now >= nextSpeed[r]) {
        nextSpeed[r] += kSpeedIntervalSeconds / kPlayersPerRoom;
        BareSend(room[0], kSpeedBytes, times.Stamp());
        if (counting) ++sent;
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
  enet_address_set_host(&address, "127.0.0.1");
  address.port = 0;
  ENetHost* server = enet_host_create(&address, static_cast<std::size_t>(players + 16), 2, 0, 0);
  ENetAddress bound{};
  enet_socket_get_address(server->socket, &bound);
  std::atomic<bool> stopServer{false};
  std::atomic<std::uint64_t> messagesIn{0}, messagesOut{0}, bytesIn{0}, bytesOut{0};
  std::atomic<double> cpuAtOpen{0.0}, cpuAtClose{0.0};
  Window window;
  // The whole of the bare server: peers in rooms of ten by connection
  // order, every packet copied once and sent to the other nine.
  std::thread serverThread([&] {
    std::vector<std::vector<ENetPeer*>> roomPeers(static_cast<std::size_t>(options.rooms));
    int connectedCount = 0;
    bool sawOpen = false, sawClose = false;
    while (!stopServer.load(std::memory_order_relaxed)) {
      ENetEvent event;
      int r = enet_host_service(server, &event, 2);
      while (r > 0) {
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
          const int room = connectedCount++ / kPlayersPerRoom;
          event.peer->data = reinterpret_cast<void*>(static_cast<std::intptr_t>(room));
          roomPeers[static_cast<std::size_t>(room)].push_back(event.peer);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
          const auto room = static_cast<std::size_t>(reinterpret_cast<std::intptr_t>(event.peer->data));
          messagesIn.store(messagesIn.load() + 1);
          bytesIn.store(bytesIn.load() + event.packet->dataLength);
          ENetPacket* out = enet_packet_create(event.packet->data, event.packet->dataLength, ENET_PACKET_FLAG_RELIABLE);
          std::size_t n = 0;
          for (ENetPeer* p : roomPeers[room]) {
            if (p != event.peer && enet_peer_send(p, 0, out) == 0) ++n;
          }
          if (out->referenceCount == 0) enet_packet_destroy(out);
          messagesOut.store(messagesOut.load() + n);
          bytesOut.store(bytesOut.load() + n * event.packet->dataLength);
          enet_packet_destroy(event.packet);
        }
        r = enet_host_check_events(server, &event);
      }
      if (!sawOpen && window.open.load()) { sawOpen = true; cpuAtOpen = ThreadCpuSeconds(); }
      if (!sawClose && window.closed.load()) { sawClose = true; cpuAtClose = ThreadCpuSeconds(); }
    }
  });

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
        if (Seconds(start) > 10.0) { std::fprintf(stderr, "net_load: bare connect timed out\n"); std::exit(1); }
      }
    }
  }
  const int threadCount = std::max(1, std::min(options.threads, options.rooms));
  SendTimes times(static_cast<std::size_t>(options.rooms * 120 * (options.seconds + options.warmupSeconds + 5) + 1000));
  std::atomic<bool> go{false}, stop{false};
  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(threadCount));
  std::vector<std::uint64_t> sent(static_cast<std::size_t>(threadCount), 0), received(static_cast<std::size_t>(threadCount), 0);
  std::vector<std::thread> drivers;
  for (int t = 0; t < threadCount; ++t) {
    std::vector<std::vector<BareClient>*> mine;
    for (std::size_t r = static_cast<std::size_t>(t); r < rooms.size(); r += static_cast<std::size_t>(threadCount)) mine.push_back(&rooms[r]);
    drivers.emplace_back(DriveBareRooms, mine, std::ref(times), std::ref(window), std::ref(go), std::ref(stop),
                         std::ref(latencies[static_cast<std::size_t>(t)]), std::ref(sent[static_cast<std::size_t>(t)]),
                         std::ref(received[static_cast<std::size_t>(t)]), 4321u + static_cast<std::uint32_t>(t));
  }
  go = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(options.warmupSeconds));
  const std::uint64_t in0 = messagesIn, out0 = messagesOut, bin0 = bytesIn, bout0 = bytesOut;
  const auto windowStart = Clock::now();
  window.open = true;
  std::this_thread::sleep_for(std::chrono::duration<double>(options.seconds));
  window.closed = true;
  Result result;
  result.wallSeconds = Seconds(windowStart);
  result.messagesIn = messagesIn - in0;
  result.messagesOut = messagesOut - out0;
  result.bytesIn = bytesIn - bin0;
  result.bytesOut = bytesOut - bout0;
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  stop = true;
  for (std::thread& d : drivers) d.join();
  stopServer = true;
  serverThread.join();
  for (auto& room : rooms) for (BareClient& c : room) enet_host_destroy(c.host);
  enet_host_destroy(server);
  for (auto& l : latencies) result.latenciesMs.insert(result.latenciesMs.end(), l.begin(), l.end());
  for (auto s : sent) result.updatesSent += s;
  for (auto r : received) result.updatesReceived += r;
  result.serverCpuSeconds = cpuAtClose - cpuAtOpen;
  result.players = players;
  return result;
}

// -------------------------------------------------------------- report

// Header bytes the service adds to one relayed call: the relay packet less
// the encoded arguments, for the views, procedure numbers and actors of a
// ten-player room and a clock past 65 seconds.
std::size_t RelayHeaderBytes(const std::vector<net::Value>& args) {
  proto::MessageWriter encodedArgs;
  encodedArgs.TypedValues(args);
  proto::MessageWriter relay;
  proto::EncodeRpcRelay(relay, 10001, 2, 10, 100000, encodedArgs.Bytes());
  return relay.Size() - encodedArgs.Size();
}

double Report(const char* name, Result& r) {
  const double perClient = 1.0 / (r.wallSeconds * r.players);
  const double cpuShare = r.serverCpuSeconds / r.wallSeconds;
  const double relayedPerCpuSecond = static_cast<double>(r.messagesOut) / std::max(1e-9, r.serverCpuSeconds);
  const double p50 = Percentile(r.latenciesMs, 0.50);
  const double p99 = Percentile(r.latenciesMs, 0.99);
  const double pmax = Percentile(r.latenciesMs, 1.0);
  std::printf("%s: %d players in %d rooms, %.1f s measured\n", name, r.players, r.players / kPlayersPerRoom, r.wallSeconds);
  std::printf("  relay latency    p50 %.3f ms, p99 %.3f ms, max %.3f ms (%zu samples; %llu of %llu expected deliveries)\n",
              p50, p99, pmax, r.latenciesMs.size(), static_cast<unsigned long long>(r.updatesReceived),
              static_cast<unsigned long long>(r.updatesSent * (kPlayersPerRoom - 1)));
  std::printf("  per client       in %.1f msg/s %.0f B/s, out %.1f msg/s %.0f B/s (application bytes at the server)\n",
              static_cast<double>(r.messagesIn) * perClient, static_cast<double>(r.bytesIn) * perClient,
              static_cast<double>(r.messagesOut) * perClient, static_cast<double>(r.bytesOut) * perClient);
  std::printf("  server CPU       %.1f %% of a core -> %.0f players per core\n", 100.0 * cpuShare,
              cpuShare > 0 ? r.players / cpuShare : 0.0);
  std::printf("  throughput       %.0f relayed messages per server CPU second\n", relayedPerCpuSecond);
  return relayedPerCpuSecond;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  CLI::App app{"Load generator for the room service: R rooms of 10 clients at the game's rates, against "
               "the service and against a bare ENet fan-out server."};
  app.add_option("--rooms", options.rooms, "Rooms of 10 clients")->check(CLI::Range(1, 400));
  app.add_option("--seconds", options.seconds, "Measured seconds per mode")->check(CLI::Range(1.0, 600.0));
  app.add_option("--warmup", options.warmupSeconds, "Seconds of traffic before measuring")->check(CLI::Range(0.0, 60.0));
  app.add_option("--threads", options.threads, "Client threads")->check(CLI::Range(1, 64));
  app.add_option("--poll-interval", options.pollIntervalSeconds,
                 "The service's shortest time between loop passes, seconds; the bare server never waits")
      ->check(CLI::Range(0.0, 0.1));
  app.add_option("--mode", options.mode, "service, bare or both")->check(CLI::IsMember({"service", "bare", "both"}));
  CLI11_PARSE(app, argc, argv);

  // Every client is a socket of its own.
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
  enet_initialize();

  std::printf("wire: relay header %zu B for a position update (args %zu B), %zu B for a speed update, %zu B for a switch\n",
              RelayHeaderBytes({net::Vec3{}, net::Quat{}, net::Vec3{}}), kPositionBytes,
              RelayHeaderBytes({0.0f, false, false, false, false}), RelayHeaderBytes({}));
  double ours = 0.0;
  double bare = 0.0;
  if (options.mode != "bare") {
    Result r = RunService(options);
    const double avgOut = static_cast<double>(r.bytesOut) / std::max<std::uint64_t>(1, r.messagesOut);
    ours = Report("service", r);
    std::printf("  average relayed packet %.1f B\n", avgOut);
  }
  if (options.mode != "service") {
    Result r = RunBare(options);
    const double avgOut = static_cast<double>(r.bytesOut) / std::max<std::uint64_t>(1, r.messagesOut);
    bare = Report("bare ENet fan-out", r);
    std::printf("  average relayed packet %.1f B\n", avgOut);
  }
  if (ours > 0 && bare > 0) std::printf("service throughput is %.0f %% of the bare fan-out's\n", 100.0 * ours / bare);
  return 0;
}
