#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "server/Server.h"
#include "services/net/Client.h"

namespace nettest {

using net::ActorNumber;
using net::Value;
using net::ViewId;

struct RecordedRpc {
  ViewId viewId = 0;
  std::string name;
  std::vector<Value> args;
  ActorNumber sender = net::kNoActor;
  double serverTimeSeconds = 0.0;
};

struct RecordedState {
  ViewId viewId = 0;
  ActorNumber sender = net::kNoActor;
  double serverTimeSeconds = 0.0;
  std::vector<Value> values;
};

// Remembers every notification, and keeps one line per notification in
// arrival order so that tests can compare orders across clients.
class RecordingListener : public net::ClientListener {
 public:
  void OnConnected() override { ++connected; }
  void OnConnectionFailed(net::DisconnectCause cause) override { connectionFailures.push_back(cause); }
  void OnDisconnected(net::DisconnectCause cause) override { disconnects.push_back(cause); }
  void OnJoinedRoom() override { ++joined; }
  void OnJoinRandomFailed(net::JoinFailCause cause) override { joinRandomFailures.push_back(cause); }
  void OnCreateRoomFailed(net::JoinFailCause cause) override { createFailures.push_back(cause); }
  void OnJoinRoomFailed(net::JoinFailCause cause) override { joinFailures.push_back(cause); }
  void OnRejoinedRoom() override { ++rejoined; }
  void OnRejoinFailed(net::JoinFailCause cause) override { rejoinFailures.push_back(cause); }
  void OnPlayerInactive(ActorNumber actor) override {
    inactive.push_back(actor);
    lines.push_back("inactive " + std::to_string(actor));
  }
  void OnPlayerRejoined(ActorNumber actor) override {
    rejoinedPlayers.push_back(actor);
    lines.push_back("rejoined " + std::to_string(actor));
  }
  void OnRefused(const net::Refusal& refusal) override { refusals.push_back(refusal); }
  void OnPlayerEntered(ActorNumber actor) override {
    entered.push_back(actor);
    lines.push_back("entered " + std::to_string(actor));
  }
  void OnPlayerLeft(ActorNumber actor, bool) override {
    left.push_back(actor);
    lines.push_back("left " + std::to_string(actor));
  }
  void OnMasterClientSwitched(ActorNumber actor) override {
    masterSwitches.push_back(actor);
    lines.push_back("master " + std::to_string(actor));
  }
  void OnInstantiate(const net::ViewInfo& view) override {
    instantiated.push_back(view);
    lines.push_back("instantiate " + std::to_string(view.id) + " " + view.templateName);
  }
  void OnViewDestroyed(ViewId viewId) override {
    destroyed.push_back(viewId);
    lines.push_back("destroyed " + std::to_string(viewId));
  }
  void OnRpc(const net::RpcMessage& m) override {
    rpcs.push_back({m.viewId, std::string(m.procedureName), {m.args.begin(), m.args.end()}, m.sender,
                    m.serverTimeSeconds});
    lines.push_back("rpc " + std::to_string(m.viewId) + " " + std::string(m.procedureName) + " from " +
                    std::to_string(m.sender) + ArgsText(m.args));
  }
  void OnWriteState(ViewId viewId, std::vector<Value>& values) override {
    if (stateWriter) stateWriter(viewId, values);
  }
  void OnState(const net::StateMessage& m) override {
    states.push_back({m.viewId, m.sender, m.serverTimeSeconds, {m.values.begin(), m.values.end()}});
  }

  // Lines of the procedure calls only, in arrival order.
  std::vector<std::string> RpcLines() const;
  std::size_t CountRpcs(const std::string& name) const;

  static std::string ArgsText(std::span<const Value> args);

  int connected = 0;
  int joined = 0;
  int rejoined = 0;
  std::vector<net::JoinFailCause> rejoinFailures;
  std::vector<ActorNumber> inactive;
  std::vector<ActorNumber> rejoinedPlayers;
  std::vector<net::Refusal> refusals;
  std::vector<net::DisconnectCause> connectionFailures;
  std::vector<net::DisconnectCause> disconnects;
  std::vector<net::JoinFailCause> joinRandomFailures;
  std::vector<net::JoinFailCause> createFailures;
  std::vector<net::JoinFailCause> joinFailures;
  std::vector<ActorNumber> entered;
  std::vector<ActorNumber> left;
  std::vector<ActorNumber> masterSwitches;
  std::vector<net::ViewInfo> instantiated;
  std::vector<ViewId> destroyed;
  std::vector<RecordedRpc> rpcs;
  std::vector<RecordedState> states;
  std::vector<std::string> lines;
  std::function<void(ViewId, std::vector<Value>&)> stateWriter;
};

// Collects a server's log lines, which come from its service thread and, in
// cluster mode, its directory thread.
class LogCapture {
 public:
  std::function<void(server::LogLevel, std::string_view)> Sink() const {
    return [state = state](server::LogLevel, std::string_view line) {
      std::lock_guard lock(state->mutex);
      state->lines.emplace_back(line);
    };
  }
  // The lines that contain the text, in order.
  std::vector<std::string> Lines(const std::string& containing) const {
    std::lock_guard lock(state->mutex);
    std::vector<std::string> found;
    for (const std::string& line : state->lines) {
      if (line.find(containing) != std::string::npos) found.push_back(line);
    }
    return found;
  }

 private:
  struct State {
    std::mutex mutex;
    std::vector<std::string> lines;
  };
  std::shared_ptr<State> state = std::make_shared<State>();
};

struct TestPeer {
  RecordingListener listener;
  std::unique_ptr<net::Client> client;
  bool paused = false;  // not serviced while set: it goes silent
};

// A room service on a free loopback port (or several nodes of a cluster) and
// any number of clients, all serviced from the test's thread while it waits
// for a condition.
class NetTestRig {
 public:
  static server::ServerSettings QuietSettings();
  // A node of a cluster on the Redis at this loopback port, with short
  // expiries so that tests see the directory change within a second.
  static server::ServerSettings ClusterSettings(std::uint16_t redisPort);

  explicit NetTestRig(server::ServerSettings settings = QuietSettings());
  ~NetTestRig();

  // Starts another node; returns its index.
  std::size_t AddNode(server::ServerSettings settings);
  server::Server& Service(std::size_t node = 0) { return *nodes.at(node); }
  std::uint16_t Port(std::size_t node = 0) const { return nodes.at(node)->Port(); }
  std::size_t NodeCount() const { return nodes.size(); }

  TestPeer& AddPeer(net::ClientSettings settings = FastClientSettings());
  static net::ClientSettings FastClientSettings();
  // Extra work done on every pump, e.g. servicing a raw peer.
  void AddPump(std::function<void()> pump) { pumps.push_back(std::move(pump)); }

  // Services every peer until the condition holds; false after the timeout.
  bool PumpUntil(const std::function<bool()>& condition, double timeoutSeconds = 15.0);

  // Connects (to the given node) and waits for OnConnected.
  bool Connect(TestPeer& peer, const std::string& appVersion = "1.3", std::size_t node = 0);
  // A connected peer that created a room (and is its master client).
  TestPeer& PeerInNewRoom(std::uint32_t maxPlayers = 10, const std::string& appVersion = "1.3",
                          const net::RoomOptions& options = {});
  // A connected peer that joined a random room; the other peers of the
  // room have seen it enter once this returns.
  TestPeer& PeerJoiningRandom(const std::string& appVersion = "1.3");

  const std::vector<std::unique_ptr<TestPeer>>& Peers() const { return peers; }

 private:
  std::vector<std::unique_ptr<server::Server>> nodes;
  std::vector<std::unique_ptr<TestPeer>> peers;
  std::vector<std::function<void()>> pumps;
};

}  // namespace nettest
