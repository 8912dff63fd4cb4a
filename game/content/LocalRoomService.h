#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/RuntimeInstance.h"
#include "services/net/LanDiscovery.h"

namespace server {
class Server;
}

namespace game::content {

// How the game was told to find its room service.
struct OnlineOptions {
  bool host = false;   // start the room service in this process whatever else is set
  std::string server;  // "HOST:PORT"; empty: the setting, else find or host
};

// Where this copy of the game finds its room service: a gravitag-server the
// player named, one that another copy of the game announces on the local
// network, or one it starts inside its own process and announces itself.
// It points the room session there. One per runtime, kept across scene
// loads; a hosted service runs until the component goes.
class LocalRoomService : public engine::Component {
 public:
  static inline engine::RuntimeInstance<LocalRoomService> instance;

  // How long a search of the local network waits for an announcement.
  static constexpr double kSearchSeconds = 1.5;  // real time
  // A hosted service is announced once this copy is in a room on it (so a
  // copy that finds it finds a room to join), or after this long anyway.
  static constexpr double kAnnounceLatestSeconds = 3.0;  // real time
  // The port a hosted service takes when it is free; any free one else.
  static constexpr std::uint16_t kDefaultHostPort = 7777;

  std::uint16_t announcePort = net::kLanAnnouncePort;
  std::uint16_t hostPort = kDefaultHostPort;
  // The command line's choice, for the menu's online entry.
  OnlineOptions startOptions;

  // The runtime's one, made (and kept across scene loads) when missing.
  static LocalRoomService& Ensure(engine::Runtime& runtime);

  void UseServer(const std::string& host, std::uint16_t port);
  // Starts the service in this process, announces it, and points the room
  // session at it. False (with an error line) when it cannot start.
  bool Host();
  // Listens for an announced service for kSearchSeconds and uses the first
  // one heard; hosts when none is.
  void FindOrHost();

  bool IsHosting() const { return server_ != nullptr; }
  bool IsSearching() const { return searching_; }
  std::uint16_t HostedPort() const;

  void Update() override;
  void OnDestroy() override;

 private:
  std::unique_ptr<server::Server> server_;
  net::LanAnnouncer announcer_;
  net::LanFinder finder_;
  bool searching_ = false;
  double searchUntilRealSeconds_ = 0.0;
  bool announcing_ = false;
  double announceLatestRealSeconds_ = 0.0;
};

}  // namespace game::content
