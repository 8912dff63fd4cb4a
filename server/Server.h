#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "server/ServerSettings.h"
#include "server/ServerStats.h"

namespace server {

class RoomService;

// The realtime room service, ready to run inside any process: Start() binds
// the socket and serves on a thread of its own until Stop(). Tests and the
// game bind to port 0 and read the chosen port back.
class Server {
 public:
  explicit Server(ServerSettings settings);
  ~Server();  // stops the thread if it runs
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and starts the service thread. False (with a reason in error) when
  // the settings are invalid or the address cannot be bound.
  bool Start(std::string* error = nullptr);
  // Tells every client that the server shuts down and joins the thread.
  // Call from any thread but the service's own.
  void Stop();
  bool IsRunning() const { return thread.joinable(); }

  // Valid once Start() has succeeded.
  std::uint16_t Port() const { return port; }
  // The clock every relayed message is stamped with, in seconds.
  double ServerTimeSeconds() const;
  // Safe from any thread.
  StatsSnapshot Stats() const;
  // This node's id in the cluster's directory; empty for a server on its own.
  std::string NodeId() const;

 private:
  std::unique_ptr<RoomService> service;  // used by the thread while it runs
  std::thread thread;
  std::atomic<bool> stopRequested{false};
  std::uint16_t port = 0;
};

}  // namespace server
