#include "engine/remote/server/PhoneServer.h"

#include <civetweb.h>

#include <chrono>
#include <cstring>

#include "engine/remote/JoinCode.h"
#include "engine/remote/PhoneMessage.h"
#include "engine/remote/RateLimit.h"
#include "engine/remote/server/LanAddress.h"
#include "engine/remote/server/QrCode.h"

namespace engine::remote {

namespace {

constexpr int kOpcodeContinuation = 0x0;
constexpr int kOpcodeText = 0x1;
constexpr int kOpcodeClose = 0x8;
constexpr int kOpcodePing = 0x9;
constexpr int kOpcodePong = 0xA;
constexpr int kFinalFrameBit = 0x80;
constexpr size_t kMaxOutgoing = 1024;
// A socket per phone holds one of civetweb's worker threads for its whole
// life; a few more serve the page.
constexpr int kSpareThreads = 6;
// Connections the gate lets in per civetweb worker: a page's files come on
// several at once, and civetweb queues what its workers cannot take yet.
constexpr int kGateConnectionsPerThread = 4;
constexpr const char* kSocketName = "ws";

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Headers of every answer: nothing is cached (the code changes every game),
// nothing but the page's own files runs, and the address with the code in it
// is never passed on.
constexpr const char* kCommonHeaders =
    "Cache-Control: no-store\r\n"
    "X-Content-Type-Options: nosniff\r\n"
    "Referrer-Policy: no-referrer\r\n"
    "Content-Security-Policy: default-src 'self'; connect-src 'self' ws: wss:; img-src 'self' data:; frame-ancestors 'none'\r\n"
    "Connection: close\r\n";

void Answer(mg_connection* conn, int status, const char* reason, const char* type, std::string_view body, bool head,
            const std::string& extraHeaders = {}) {
  mg_printf(conn, "HTTP/1.1 %d %s\r\nContent-Type: %s\r\nContent-Length: %zu\r\n%s%s\r\n", status, reason, type, body.size(),
            kCommonHeaders, extraHeaders.c_str());
  if (!head && !body.empty()) mg_write(conn, body.data(), body.size());
}

constexpr std::string_view kWrongCodePage =
    "<!doctype html><meta charset=utf-8><meta name=viewport content=\"width=device-width\">"
    "<title>Gravitag</title><body style=\"background:#13141f;color:#fff;font:bold 20px sans-serif;padding:2em\">"
    "<p>This is not the game's join code. Scan the code on the game's screen again.</p>";

}  // namespace

// One phone's socket. Read and written by the civetweb worker thread that
// owns the socket; `helloSeen` and `closing` are read by the others.
struct PhoneServer::Connection {
  uint64_t id = 0;
  mg_connection* conn = nullptr;  // valid until the close handler returns
  double openedSeconds = 0.0;
  RateLimit rate{20.0, 12.0};
  std::atomic<bool> helloSeen{false};
  std::atomic<bool> closing{false};      // nothing it sends counts any more
  std::atomic<bool> closeQueued{false};  // its close frame is on the way
};

PhoneServer::PhoneServer() = default;

PhoneServer::~PhoneServer() { Stop(); }

bool PhoneServer::Start(Options options, std::string* error) {
  Stop();
  static std::once_flag initialised;
  std::call_once(initialised, [] { mg_init_library(0); });
  options_ = std::move(options);
  if (options_.joinCode.empty()) options_.joinCode = MakeJoinCode();
  if (options_.maxConnections < 1) options_.maxConnections = 1;

  // The port phones reach is the gate's; civetweb listens on loopback
  // behind it, with a backlog the gate's connections always fit in.
  if (!gate_.Listen(options_.listen, error)) return false;
  const int gateConnections = (options_.maxConnections + kSpareThreads) * kGateConnectionsPerThread;
  const std::string backlog = std::to_string(gateConnections + kSpareThreads);
  const std::string threads = std::to_string(options_.maxConnections + kSpareThreads);
  const char* settings[] = {"listening_ports", "127.0.0.1:0",
                            "listen_backlog", backlog.c_str(),
                            // Replies to a phone (its seat, its score) go out at once.
                            "tcp_nodelay", "1",
                            "num_threads", threads.c_str(),
                            "request_timeout_ms", "5000",
                            // A phone pings every second; a socket that hears
                            // nothing for this long is closed by civetweb.
                            "websocket_timeout_ms", "10000",
                            "enable_keep_alive", "no",
                            nullptr};
  mg_callbacks callbacks{};
  // civetweb's own complaints (a client that vanished mid-request) would
  // fill the terminal; what matters is counted here.
  callbacks.log_message = [](const mg_connection*, const char*) { return 1; };
  mg_init_data init{};
  init.callbacks = &callbacks;
  init.user_data = this;
  init.configuration_options = settings;
  mg_error_data errorData{};
  char errorText[256] = {};
  errorData.text = errorText;
  errorData.text_buffer_size = sizeof errorText;
  context_ = mg_start2(&init, &errorData);
  mg_server_port ports[4] = {};
  const int count = context_ ? mg_get_server_ports(context_, 4, ports) : 0;
  if (count <= 0) {
    if (error) *error = std::string("the phones' web server did not start") + (errorText[0] ? std::string(": ") + errorText : "");
    if (context_) mg_stop(context_);
    context_ = nullptr;
    gate_.Stop();
    return false;
  }
  WebSocketGate::Options gate;
  gate.innerPort = ports[0].port;
  gate.maxFramePayloadBytes = kMaxPhoneMessageBytes;
  gate.maxConnections = gateConnections;
  gate.onFrameRefused = [this] { ++counters_.badDropped; };
  gate.onConnectionRefused = [this] { ++counters_.refusedConnections; };
  gate_.Start(std::move(gate));
  port_ = gate_.Port();
  mg_set_request_handler(context_, "/", &PhoneServer::OnRequest, this);
  mg_set_websocket_handler(context_, "/", &PhoneServer::OnSocketConnect, &PhoneServer::OnSocketReady, &PhoneServer::OnSocketData,
                           &PhoneServer::OnSocketClose, this);
  {
    std::lock_guard lock(outboxMutex_);
    stopping_ = false;
  }
  sender_ = std::thread([this] { SenderLoop(); });
  return true;
}

void PhoneServer::Stop() {
  if (!context_) return;
  {
    std::lock_guard lock(outboxMutex_);
    stopping_ = true;
    outbox_.clear();
  }
  outboxReady_.notify_all();
  if (sender_.joinable()) sender_.join();
  // The phones' connections end here first; civetweb then sees each of
  // them end.
  gate_.Stop();
  // mg_stop waits for every worker, and with them every socket, to finish.
  mg_stop(context_);
  context_ = nullptr;
  port_ = 0;
  std::lock_guard lock(inboxMutex_);
  inbox_.clear();
}

JoinInfo PhoneServer::Join() const {
  JoinInfo join;
  const std::string host = options_.urlHost.empty() ? LanAddress() : options_.urlHost;
  join.url = "http://" + host + ":" + std::to_string(port_) + "/" + options_.joinCode + "/";
  if (std::optional<QrMatrix> qr = EncodeQr(join.url)) {
    join.qrModulesPerSide = qr->modulesPerSide;
    join.qrModules = std::move(qr->modules);
  }
  return join;
}

bool PhoneServer::CodeInPath(std::string_view path, std::string_view* rest) const {
  // "/CODE" or "/CODE/..."; the code is compared whole, in constant time.
  if (path.empty() || path.front() != '/') return false;
  path.remove_prefix(1);
  const size_t slash = path.find('/');
  const std::string_view offered = path.substr(0, slash);
  if (!SameSecret(offered, options_.joinCode)) return false;
  *rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash);
  return true;
}

int PhoneServer::OnRequest(mg_connection* conn, void* self) { return static_cast<PhoneServer*>(self)->ServeRequest(conn); }

int PhoneServer::ServeRequest(mg_connection* conn) {
  const mg_request_info* info = mg_get_request_info(conn);
  const bool head = info->request_method && std::strcmp(info->request_method, "HEAD") == 0;
  const bool get = info->request_method && std::strcmp(info->request_method, "GET") == 0;
  if (!get && !head) {
    Answer(conn, 405, "Method Not Allowed", "text/plain; charset=utf-8", "", false, "Allow: GET, HEAD\r\n");
    return 405;
  }
  const std::string_view path = info->local_uri ? info->local_uri : "";
  std::string_view rest;
  if (!CodeInPath(path, &rest)) {
    ++counters_.wrongJoinCode;
    Answer(conn, 403, "Forbidden", "text/html; charset=utf-8", kWrongCodePage, head);
    return 403;
  }
  if (rest.empty()) {
    // "/CODE" typed without its slash: the page's own files are relative.
    Answer(conn, 302, "Found", "text/plain; charset=utf-8", "", head, "Location: /" + options_.joinCode + "/\r\n");
    return 302;
  }
  rest.remove_prefix(1);
  const ServedFile* file = options_.files.Find(rest);
  if (!file) {
    ++counters_.notFound;
    Answer(conn, 404, "Not Found", "text/plain; charset=utf-8", "not found", head);
    return 404;
  }
  Answer(conn, 200, "OK", file->contentType.c_str(), file->body, head);
  return 200;
}

int PhoneServer::OnSocketConnect(const mg_connection* conn, void* self) {
  auto& server = *static_cast<PhoneServer*>(self);
  const mg_request_info* info = mg_get_request_info(conn);
  std::string_view rest;
  if (!server.CodeInPath(info->local_uri ? info->local_uri : "", &rest) || rest != std::string("/") + kSocketName) {
    ++server.counters_.wrongJoinCode;
    return 1;
  }
  std::lock_guard lock(server.connectionsMutex_);
  if (static_cast<int>(server.connections_.size()) >= server.options_.maxConnections) {
    ++server.counters_.refusedConnections;
    return 1;
  }
  return 0;
}

void PhoneServer::OnSocketReady(mg_connection* conn, void* self) {
  auto& server = *static_cast<PhoneServer*>(self);
  auto* c = new Connection;
  c->id = server.nextConnection_++;
  c->conn = conn;
  c->openedSeconds = SteadySeconds();
  c->rate = RateLimit(server.options_.messagesPerSecond, server.options_.messageBurst);
  mg_set_user_connection_data(conn, c);
  std::lock_guard lock(server.connectionsMutex_);
  // Sockets that passed the check together may still be one too many.
  if (static_cast<int>(server.connections_.size()) >= server.options_.maxConnections) {
    ++server.counters_.refusedConnections;
    c->closing = true;
  }
  server.connections_[c->id] = c;
}

int PhoneServer::OnSocketData(mg_connection* conn, int bits, char* data, size_t length, void* self) {
  auto* c = static_cast<Connection*>(mg_get_user_connection_data(conn));
  if (!c) return 0;
  return static_cast<PhoneServer*>(self)->HandleData(*c, bits, std::string_view(data, length));
}

int PhoneServer::HandleData(Connection& c, int bits, std::string_view data) {
  const int opcode = bits & 0x0F;
  if (opcode == kOpcodeClose || c.closing) return 0;
  if (opcode == kOpcodePing || opcode == kOpcodePong) return 1;
  // The page sends short text messages in one frame; a binary or fragmented
  // one, or one too long, is not the page: drop it and close the socket.
  if (opcode != kOpcodeText || !(bits & kFinalFrameBit) || opcode == kOpcodeContinuation || data.size() > kMaxPhoneMessageBytes) {
    ++counters_.badDropped;
    return 0;
  }
  const double now = SteadySeconds();
  if (!c.rate.Take(now)) {
    ++counters_.floodDropped;
    return 1;
  }
  std::string why;
  std::optional<PhoneMessage> message = ParsePhoneMessage(data, &why);
  if (!message) {
    ++counters_.badDropped;
    return 1;
  }
  PhoneEvent event;
  event.connection = c.id;
  event.timeSeconds = now;
  switch (message->kind) {
    case PhoneMessageKind::Hello:
      if (c.helloSeen.exchange(true)) {
        ++counters_.badDropped;
        return 1;
      }
      event.kind = PhoneEvent::Kind::Hello;
      event.token = std::move(message->token);
      break;
    case PhoneMessageKind::Press:
    case PhoneMessageKind::Ping:
      // Nothing counts before the hello that says who the phone is.
      if (!c.helloSeen) {
        ++counters_.badDropped;
        return 1;
      }
      event.kind = message->kind == PhoneMessageKind::Press ? PhoneEvent::Kind::Press : PhoneEvent::Kind::Ping;
      break;
  }
  PushEvent(std::move(event));
  return 1;
}

void PhoneServer::OnSocketClose(const mg_connection* conn, void* self) {
  auto& server = *static_cast<PhoneServer*>(self);
  auto* c = static_cast<Connection*>(mg_get_user_connection_data(conn));
  if (!c) return;
  {
    // Waits for a write to this socket that the sender may be doing.
    std::lock_guard lock(server.connectionsMutex_);
    server.connections_.erase(c->id);
  }
  mg_set_user_connection_data(conn, nullptr);
  if (c->helloSeen) {
    PhoneEvent event;
    event.kind = PhoneEvent::Kind::Closed;
    event.connection = c->id;
    event.timeSeconds = SteadySeconds();
    server.PushEvent(std::move(event));
  }
  delete c;
}

void PhoneServer::PushEvent(PhoneEvent event) {
  std::lock_guard lock(inboxMutex_);
  // A close must always arrive, or the main thread would keep a seat for a
  // socket that has gone; it may go past the limit by the few sockets there are.
  if (inbox_.size() >= options_.maxQueuedEvents && event.kind != PhoneEvent::Kind::Closed) {
    ++counters_.queueDropped;
    return;
  }
  inbox_.push_back(std::move(event));
}

void PhoneServer::Poll(std::vector<PhoneEvent>& out) {
  {
    std::lock_guard lock(inboxMutex_);
    for (PhoneEvent& e : inbox_) out.push_back(std::move(e));
    inbox_.clear();
  }
  // Sockets that never said who they are give their thread back.
  const double now = SteadySeconds();
  std::vector<uint64_t> silent;
  {
    std::lock_guard lock(connectionsMutex_);
    for (const auto& [id, c] : connections_) {
      const bool due = c->closing || (!c->helloSeen && now - c->openedSeconds > options_.helloSeconds);
      if (due && !c->closeQueued.exchange(true)) silent.push_back(id);
    }
  }
  for (uint64_t id : silent) Close(id);
}

void PhoneServer::Send(uint64_t connection, std::string text) {
  {
    std::lock_guard lock(outboxMutex_);
    if (stopping_ || outbox_.size() >= kMaxOutgoing) return;
    outbox_.push_back({connection, std::move(text), false});
  }
  outboxReady_.notify_one();
}

void PhoneServer::Close(uint64_t connection) {
  {
    std::lock_guard lock(outboxMutex_);
    if (stopping_) return;
    outbox_.push_back({connection, {}, true});
  }
  outboxReady_.notify_one();
}

void PhoneServer::SenderLoop() {
  while (true) {
    Outgoing next;
    {
      std::unique_lock lock(outboxMutex_);
      outboxReady_.wait(lock, [this] { return stopping_ || !outbox_.empty(); });
      if (stopping_) return;
      next = std::move(outbox_.front());
      outbox_.pop_front();
    }
    std::lock_guard lock(connectionsMutex_);
    const auto found = connections_.find(next.connection);
    if (found == connections_.end()) continue;
    Connection& c = *found->second;
    if (next.close) {
      // The phone answers with its own close and civetweb ends the socket;
      // one that does not answer is ended by the read timeout. Until then
      // nothing more it sends counts.
      c.closing = true;
      c.closeQueued = true;
      static constexpr char kNormalClosure[] = {'\x03', '\xE8'};
      mg_websocket_write(c.conn, kOpcodeClose, kNormalClosure, sizeof kNormalClosure);
    } else if (!c.closing) {
      mg_websocket_write(c.conn, kOpcodeText, next.text.data(), next.text.size());
    }
  }
}

double PhoneServer::NowSeconds() const { return SteadySeconds(); }

PhoneLinkStats PhoneServer::Stats() const {
  return {counters_.wrongJoinCode.load(), counters_.refusedConnections.load(), counters_.floodDropped.load(),
          counters_.badDropped.load(),    counters_.queueDropped.load(),        counters_.notFound.load()};
}

}  // namespace engine::remote
