/*
 * Runs real servers and clients in one process for the network tests. Servers start on loopback,
 * each client reports to a recording listener, and everything that waits goes through PumpUntil,
 * which services the unpaused clients on the calling thread, runs the extra pumps and then tests
 * the condition. The helpers that return a peer in a room add it, connect it, send the request and
 * pump until the client reports the room, throwing when a wait fails. Nodes and peers live until
 * the rig is destroyed.
 */
#include "services/net/NetTestRig.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <type_traits>

namespace nettest {

// Puts a space before each value, so the result can be appended straight to a line: the integer 3
// and true give " 3 true", and no arguments give an empty string.
std::string RecordingListener::ArgsText(std::span<const Value> args) {
  std::ostringstream out;
  for (const Value& value : args) {
    out << ' ';
    std::visit(
        [&out](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, net::Vec3>) {
            out << '(' << v.x << ',' << v.y << ',' << v.z << ')';
          } else if constexpr (std::is_same_v<T, net::Quat>) {
            out << '(' << v.x << ',' << v.y << ',' << v.z << ',' << v.w << ')';
          } else if constexpr (std::is_same_v<T, net::IntArray>) {
            out << '[';
            for (const auto e : v) out << e << ';';
            out << ']';
          } else if constexpr (std::is_same_v<T, bool>) {
            // Without its own branch a bool would print as 1 or 0 and look like an integer in the
            // compared lines.
            out << (v ? "true" : "false");
          } else {
            out << v;
          }
        },
        value);
  }
  return out.str();
}

std::vector<std::string> RecordingListener::RpcLines() const {
  std::vector<std::string> result;
  for (const std::string& line : lines) {
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test.
    if (line.rfind("rpc ", 0) == 0) result.push_back(line);
  }
  return result;
}

std::size_t RecordingListener::CountRpcs(const std::string& name) const {
  std::size_t count = 0;
  for (const RecordedRpc& rpc : rpcs) count += rpc.name == name ? 1 : 0;
  return count;
}

server::ServerSettings NetTestRig::QuietSettings() {
  server::ServerSettings settings;
  settings.listenHost = "127.0.0.1";
  // Port 0 lets the system pick a free port; Port() tells which one it was.
  settings.listenPort = 0;
  settings.statsIntervalSeconds = 0.0;
  settings.logLevel = server::LogLevel::Error;
  settings.maxClients = 64;
  return settings;
}

server::ServerSettings NetTestRig::ClusterSettings(std::uint16_t redisPort) {
  server::ServerSettings settings = QuietSettings();
  settings.redisHost = "127.0.0.1";
  settings.redisPort = redisPort;
  settings.publicAddress = "127.0.0.1:0";
  settings.maxClients = 400;
  settings.nodeExpirySeconds = 1.0;
  // Five heartbeats fit into the one-second expiry, so a single late one need not make a node look
  // gone.
  settings.heartbeatIntervalSeconds = 0.2;
  settings.directoryErrorIntervalSeconds = 0.5;
  return settings;
}

net::ClientSettings NetTestRig::FastClientSettings() {
  net::ClientSettings settings;
  settings.pingIntervalSeconds = 0.1;
  settings.connectTimeoutSeconds = 10.0;
  return settings;
}

NetTestRig::NetTestRig(server::ServerSettings settings) { AddNode(std::move(settings)); }

NetTestRig::~NetTestRig() {
  peers.clear();  // clients first, while the servers still answer
  for (const auto& node : nodes) node->Stop();
}

std::size_t NetTestRig::AddNode(server::ServerSettings settings) {
  auto node = std::make_unique<server::Server>(std::move(settings));
  std::string error;
  if (!node->Start(&error)) throw std::runtime_error("test server did not start: " + error);
  // Stored only once it runs, so a failed start leaves the existing indexes as they were.
  nodes.push_back(std::move(node));
  return nodes.size() - 1;
}

TestPeer& NetTestRig::AddPeer(net::ClientSettings settings) {
  auto peer = std::make_unique<TestPeer>();
  // The client reports to the listener inside the same heap-allocated TestPeer, so both keep their
  // addresses when the vector grows, and the client, declared later, is destroyed first.
  peer->client = std::make_unique<net::Client>(peer->listener, settings);
  peers.push_back(std::move(peer));
  return *peers.back();
}

bool NetTestRig::PumpUntil(const std::function<bool()>& condition, double timeoutSeconds) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(timeoutSeconds));
  while (true) {
    for (const auto& peer : peers) {
      if (!peer->paused) peer->client->Service();
    }
    // A pump must not add another pump, as that could reallocate the vector under this loop.
    for (const auto& pump : pumps) pump();
    // Tested before the deadline, so the condition gets at least one try even with a timeout of
    // zero.
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

bool NetTestRig::Connect(TestPeer& peer, const std::string& appVersion, std::size_t node) {
  // Compares with the earlier count because a client may connect more than once: after a first
  // connection the wait is for 2.
  const int before = peer.listener.connected;
  if (!peer.client->Connect("127.0.0.1", Port(node), appVersion)) return false;
  return PumpUntil([&] { return peer.listener.connected > before; });
}

TestPeer& NetTestRig::PeerInNewRoom(std::uint32_t maxPlayers, const std::string& appVersion,
                                    const net::RoomOptions& options) {
  TestPeer& peer = AddPeer();
  if (!Connect(peer, appVersion)) throw std::runtime_error("peer did not connect");
  peer.client->CreateRoom(maxPlayers, options);
  if (!PumpUntil([&] { return peer.client->InRoom(); })) throw std::runtime_error("no room created");
  return peer;
}

TestPeer& NetTestRig::PeerJoiningRandom(const std::string& appVersion) {
  TestPeer& peer = AddPeer();
  if (!Connect(peer, appVersion)) throw std::runtime_error("peer did not connect");
  peer.client->JoinRandomRoom();
  if (!PumpUntil([&] { return peer.client->InRoom(); })) throw std::runtime_error("no room joined");
  const ActorNumber actor = peer.client->LocalActorNumber();
  const std::string room = peer.client->RoomName();
  // Wait until everyone already in that room knows the newcomer.
  const bool known = PumpUntil([&] {
    for (const auto& other : peers) {
      // Paused peers are not serviced and could not learn of the newcomer, so waiting for them
      // would only run into the timeout.
      if (other.get() == &peer || other->paused || other->client->RoomName() != room) continue;
      const auto& players = other->client->Players();
      if (std::find(players.begin(), players.end(), actor) == players.end()) return false;
    }
    return true;
  });
  if (!known) throw std::runtime_error("room did not learn the new player");
  return peer;
}

}  // namespace nettest
