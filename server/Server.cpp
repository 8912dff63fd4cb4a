#include "server/Server.h"

#include "server/RoomService.h"

namespace server {

namespace {
// How long the service thread sleeps in the socket when nothing arrives; it
// bounds how late Stop() and the timers run.
constexpr double kPollWaitSeconds = 0.005;
}  // namespace

Server::Server(ServerSettings settings) : service(std::make_unique<RoomService>(std::move(settings))) {}

Server::~Server() { Stop(); }

bool Server::Start(std::string* error) {
  if (IsRunning()) return true;
  std::string problem;
  if (!service->Open(problem)) {
    if (error != nullptr) *error = problem;
    return false;
  }
  port = service->Port();
  stopRequested = false;
  thread = std::thread([this] {
    while (!stopRequested.load(std::memory_order_relaxed)) service->Poll(kPollWaitSeconds);
    service->Close();
  });
  return true;
}

void Server::Stop() {
  if (!thread.joinable()) return;
  stopRequested = true;
  thread.join();
}

double Server::ServerTimeSeconds() const { return service->NowSeconds(); }

StatsSnapshot Server::Stats() const { return service->Stats().Snapshot(); }

std::string Server::NodeId() const { return service->NodeId(); }

}  // namespace server
