#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/Runtime.h"
#include "game/content/Content.h"
#include "game/online/BotMovement_Online.h"
#include "game/online/DeathManagerOnline.h"
#include "game/online/PlayerKillAreaOnline.h"
#include "game/online/PlayerMovementOnline.h"
#include "server/Server.h"
#include "services/net/Client.h"
#include "services/net/NetworkView.h"
#include "services/net/RoomSession.h"

namespace game {

// One copy of the game: its own runtime with the game's menu and levels, a room
// session pointed at the rig's server, and the online arena loaded.
struct OnlineDevice {
  explicit OnlineDevice(std::uint16_t port, std::uint64_t seed) {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    runtime.random().Seed(seed);
    content::RegisterScenes(runtime);
    net::RoomSession& session = net::RoomSession::Ensure(runtime);
    session.clientSettings.pingIntervalSeconds = 0.1;
    session.clientSettings.connectTimeoutSeconds = 10.0;
    session.SetEndpoint("127.0.0.1", port);
    runtime.LoadSceneNow(content::OnlineSceneName(content::kOnlineArena));
  }

  net::RoomSession& Session() {
    engine::Runtime::Scope scope(runtime);
    return *net::RoomSession::instance;
  }
  DeathManagerOnline* Match() {
    engine::Runtime::Scope scope(runtime);
    return DeathManagerOnline::instance.get();
  }
  template <class T>
  std::vector<T*> All() {
    return runtime.FindAll<T>();
  }
  // This device's own character, or nullptr.
  PlayerMovementOnline* Own() {
    for (PlayerMovementOnline* c : All<PlayerMovementOnline>()) {
      if (c->View() && c->View()->IsBound() && !c->View()->isRoomObject && c->View()->owner == Session().LocalActor()) {
        return c;
      }
    }
    return nullptr;
  }
  PlayerMovementOnline* ByView(net::ViewId id) {
    for (PlayerMovementOnline* c : All<PlayerMovementOnline>()) {
      if (c->View() && c->View()->viewId == id) return c;
    }
    return nullptr;
  }
  std::vector<PlayerMovementOnline*> Bots() {
    std::vector<PlayerMovementOnline*> bots;
    for (PlayerMovementOnline* c : All<PlayerMovementOnline>()) {
      if (c->IsBot()) bots.push_back(c);
    }
    return bots;
  }
  // View ids of the characters here, ascending.
  std::vector<net::ViewId> CharacterViews() {
    std::vector<net::ViewId> ids;
    for (PlayerMovementOnline* c : All<PlayerMovementOnline>()) {
      if (c->View() && c->View()->IsBound()) ids.push_back(c->View()->viewId);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
  }
  size_t ErrorsContaining(const std::string& part) {
    size_t n = 0;
    for (const std::string& line : runtime.log().CapturedTexts(engine::LogLevel::Error)) {
      n += line.find(part) != std::string::npos ? 1 : 0;
    }
    return n;
  }

  engine::Runtime runtime;
  bool paused = false;  // not stepped while set: its game and its link go silent
  // Catching areas stay off here, so this device (as the master client)
  // decides no catch of its own: catches start only where a test starts them.
  bool catchesOff = false;
};

// A room member that is no copy of the game: it speaks the protocol
// directly, records what it hears and sends what a test tells it.
struct RawMember : net::ClientListener {
  struct Call {
    net::ViewId viewId = 0;
    std::string name;
    net::ActorNumber sender = net::kNoActor;
    std::vector<net::Value> args;
  };
  RawMember() : client(*this) {}
  void OnConnected() override { connected = true; }
  void OnJoinedRoom() override { joined = true; }
  void OnInstantiate(const net::ViewInfo& view) override { views.push_back(view); }
  void OnRpc(const net::RpcMessage& m) override {
    calls.push_back({m.viewId, std::string(m.procedureName), m.sender, {m.args.begin(), m.args.end()}});
  }
  std::vector<net::ViewId> ViewsOf(const std::string& templateName) const {
    std::vector<net::ViewId> ids;
    for (const net::ViewInfo& v : views) {
      if (v.templateName == templateName && client.FindView(v.id)) ids.push_back(v.id);
    }
    return ids;
  }
  size_t Count(const std::string& name) const {
    size_t n = 0;
    for (const Call& c : calls) n += c.name == name ? 1 : 0;
    return n;
  }

  net::Client client;
  bool connected = false;
  bool joined = false;
  std::vector<net::ViewInfo> views;
  std::vector<Call> calls;
};

// A room service on a free loopback port and the devices playing on it,
// stepped by hand with 0.02 s frames, at most ten times faster than real
// time so that the network keeps up with the games.
class OnlineRig {
 public:
  static constexpr float kFrameSeconds = 0.02f;
  static constexpr double kMinRoundRealSeconds = 0.002;
  static constexpr double kWallTimeoutSeconds = 60.0;

  OnlineRig() {
    server::ServerSettings settings;
    settings.listenHost = "127.0.0.1";
    settings.listenPort = 0;
    settings.statsIntervalSeconds = 0.0;
    settings.logLevel = server::LogLevel::Error;
    service = std::make_unique<server::Server>(settings);
    std::string error;
    if (!service->Start(&error)) throw std::runtime_error("test server did not start: " + error);
  }
  ~OnlineRig() {
    devices.clear();
    members.clear();
    service->Stop();
  }

  std::uint16_t Port() const { return service->Port(); }

  OnlineDevice& AddDevice() {
    devices.push_back(std::make_unique<OnlineDevice>(Port(), 1000 + devices.size()));
    return *devices.back();
  }
  // A device that has joined the room with its character in place.
  OnlineDevice& JoinedDevice(bool catchesOff = false) {
    OnlineDevice& device = AddDevice();
    device.catchesOff = catchesOff;
    if (!StepUntil([&] { return device.Own() != nullptr && device.Own()->playerID >= 0; }, 20.0f)) {
      throw std::runtime_error("device did not get its character");
    }
    return device;
  }

  RawMember& AddMember() {
    members.push_back(std::make_unique<RawMember>());
    RawMember& member = *members.back();
    if (!member.client.Connect("127.0.0.1", Port(), "1." + std::to_string(OnlineSceneIndex()))) {
      throw std::runtime_error("member did not connect");
    }
    if (!StepUntil([&] { return member.connected; }, 20.0f)) throw std::runtime_error("member did not connect");
    member.client.JoinRandomRoom();
    if (!StepUntil([&] { return member.client.InRoom(); }, 20.0f)) throw std::runtime_error("member did not join");
    return member;
  }

  int OnlineSceneIndex() {
    return devices.empty() ? 2 : devices.front()->runtime.SceneIndex(content::OnlineSceneName(content::kOnlineArena));
  }

  // One frame on every device that is not paused, and the raw members serviced.
  void Round() {
    const auto start = std::chrono::steady_clock::now();
    for (auto& device : devices) {
      if (device->paused) continue;
      if (device->catchesOff) {
        for (PlayerKillAreaOnline* area : device->All<PlayerKillAreaOnline>()) area->SetEnabled(false);
      }
      device->runtime.Step(kFrameSeconds);
    }
    for (auto& member : members) member->client.Service();
    const auto due = start + std::chrono::duration<double>(kMinRoundRealSeconds);
    std::this_thread::sleep_until(due);
  }
  void Seconds(float gameSeconds) {
    const int rounds = static_cast<int>(gameSeconds / kFrameSeconds + 0.5f);
    for (int i = 0; i < rounds; ++i) Round();
  }
  // Rounds until the condition holds, at most maxGameSeconds of game time.
  bool StepUntil(const std::function<bool()>& condition, float maxGameSeconds) {
    const auto wallDeadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(kWallTimeoutSeconds);
    for (float t = 0.0f; t <= maxGameSeconds; t += kFrameSeconds) {
      if (condition()) return true;
      if (std::chrono::steady_clock::now() > wallDeadline) return false;
      Round();
    }
    return condition();
  }

  server::Server& Service() { return *service; }
  std::vector<std::unique_ptr<OnlineDevice>> devices;
  std::vector<std::unique_ptr<RawMember>> members;

 private:
  std::unique_ptr<server::Server> service;
};

}  // namespace game
