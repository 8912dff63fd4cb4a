/*
 * Settles which room service the room session talks to: an address it is given, one heard on the
 * local network, or a server run inside this process. FindOrHost opens the finder and marks the
 * session's endpoint as pending; Update then polls the finder and ends the search through
 * UseServer or Host. A server, once started, stays in server_ and is reused by later calls to
 * Host, while Update starts and polls its announcer. OnDestroy takes it all down.
 */
#include "game/content/LocalRoomService.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "server/Server.h"
#include "services/net/RoomSession.h"

namespace game::content {

namespace {
constexpr const char* kLoopbackHost = "127.0.0.1";
}

LocalRoomService& LocalRoomService::Ensure(engine::Runtime& runtime) {
  engine::Runtime::Scope scope(runtime);
  if (LocalRoomService* existing = instance.get()) return *existing;
  engine::Entity& entity = runtime.CreateEntity("LocalRoomService");
  runtime.MarkDontDestroyOnLoad(entity);
  LocalRoomService& service = entity.AddComponent<LocalRoomService>();
  instance = &service;
  return service;
}

void LocalRoomService::UseServer(const std::string& host, std::uint16_t port) {
  // Ending the search first keeps a later Update from replacing this endpoint with a found or
  // hosted one.
  searching_ = false;
  finder_.Close();
  net::RoomSession::Ensure(runtime()).SetEndpoint(host, port);
}

std::uint16_t LocalRoomService::HostedPort() const { return server_ ? server_->Port() : 0; }

bool LocalRoomService::Host() {
  searching_ = false;
  finder_.Close();
  engine::Log& log = runtime().log();
  net::RoomSession& session = net::RoomSession::Ensure(runtime());
  // A running server is kept with its port; only the session is pointed back, since UseServer may
  // have moved it elsewhere.
  if (server_) {
    session.SetEndpoint(kLoopbackHost, server_->Port());
    return true;
  }
  server::ServerSettings settings;
  settings.listenHost = "0.0.0.0";
  settings.statsIntervalSeconds = 0.0;
  settings.logLevel = server::LogLevel::Warn;
  // The service's lines join the game's log; the log takes lines from any thread.
  settings.logSink = [&log](server::LogLevel level, std::string_view line) {
    const std::string text = "room service: " + std::string(line);
    if (level >= server::LogLevel::Error) {
      log.Error(text);
    } else {
      log.Info(text);
    }
  };
  std::string error;
  // Port 0 lets the system pick a free port, so with 7777 taken the second pass can still succeed.
  // Each pass builds a new Server, and one that fails to start is destroyed with its pass.
  for (const std::uint16_t port : {hostPort, std::uint16_t{0}}) {
    settings.listenPort = port;
    auto candidate = std::make_unique<server::Server>(settings);
    if (candidate->Start(&error)) {
      server_ = std::move(candidate);
      break;
    }
  }
  if (!server_) {
    log.Error("could not start the room service here: " + error);
    // Replaces the pending endpoint a search may have left, since no service is coming.
    session.SetEndpoint(std::string(), 0);
    return false;
  }
  announcing_ = false;
  announceLatestRealSeconds_ = runtime().time().RealTime() + kAnnounceLatestSeconds;
  log.Info("hosting the room service on port " + std::to_string(server_->Port()));
  session.SetEndpoint(kLoopbackHost, server_->Port());
  return true;
}

void LocalRoomService::FindOrHost() {
  if (server_) {
    Host();
    return;
  }
  std::string error;
  if (!finder_.Open(announcePort, &error)) {
    runtime().log().Error("cannot listen for room services on the local network: " + error);
    Host();
    return;
  }
  net::RoomSession::Ensure(runtime()).SetEndpointPending();
  searching_ = true;
  // A little more at random, so that two copies started together do not
  // both give up and host: the first to host is heard by the other.
  searchUntilRealSeconds_ = runtime().time().RealTime() + kSearchSeconds + runtime().random().Range(0.0f, 1.0f);
  runtime().log().Info("looking for a room service on the local network");
}

void LocalRoomService::Update() {
  const double now = runtime().time().RealTime();
  if (server_ && !announcing_) {
    const net::RoomSession* session = net::RoomSession::instance.get();
    if ((session && session->InRoom()) || now >= announceLatestRealSeconds_) {
      // Set before the attempt, so a failed start is logged once and not repeated on each Update.
      announcing_ = true;
      std::string error;
      if (!announcer_.Start(server_->Port(), announcePort, &error)) {
        runtime().log().Error("the room service runs but cannot be announced: " + error);
      }
    }
  }
  announcer_.Poll(now);
  if (!searching_) return;
  const std::vector<net::LanService> found = finder_.Poll();
  if (!found.empty()) {
    runtime().log().Info("found a room service at " + found.front().host + ":" + std::to_string(found.front().port));
    UseServer(found.front().host, found.front().port);
    return;
  }
  if (now >= searchUntilRealSeconds_) {
    runtime().log().Info("no room service on the local network; hosting one");
    // Host clears searching_ whether it succeeds or not, so this runs once per search.
    Host();
  }
}

void LocalRoomService::OnDestroy() {
  // The announcements end before the server does, so none names a service already gone.
  announcer_.Stop();
  finder_.Close();
  if (server_) server_->Stop();
  server_.reset();
}

}  // namespace game::content
