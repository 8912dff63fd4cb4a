#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/remote/PhoneLink.h"
#include "engine/remote/ServedFiles.h"
#include "engine/remote/server/WebSocketGate.h"

struct mg_context;
struct mg_connection;

namespace engine::remote {

// The phones' web server: the controller page over HTTP and one WebSocket
// per phone, on civetweb's threads, open to the local network. Everything
// it receives is untrusted:
//   - every request and every socket must carry the game's join code in its
//     path (/CODE/... and /CODE/ws), compared in constant time;
//   - only the files of a fixed table are sent, looked up by name;
//   - at most `maxConnections` sockets at once, and a socket that has not
//     said hello within `helloSeconds` is closed;
//   - a frame that announces more than a message's bytes closes its socket
//     before it is read (WebSocketGate, in front of civetweb);
//   - messages are checked for size, frame type and kind, and for rate
//     (a token bucket per socket); what fails is dropped and counted, and a
//     socket that sends something the page never would is closed;
//   - the queue to the main thread has a fixed size.
// The main thread polls the events; what it sends goes out on a thread of
// the server's own, so a slow phone never holds up a frame.
class PhoneServer : public PhoneLink {
 public:
  struct Options {
    // The listening address: a port ("7780", every IPv4 address) or an
    // address and port ("127.0.0.1:0"); port 0 takes any free one.
    std::string listen = "7780";
    std::string joinCode;   // empty: a fresh random one
    std::string urlHost;    // host in the join address; empty: the LAN address
    ServedFiles files;
    int maxConnections = 16;
    double messagesPerSecond = 20.0;  // a finger taps some 10 times a second at most
    double messageBurst = 12.0;
    size_t maxQueuedEvents = 4096;
    double helloSeconds = 5.0;
  };

  PhoneServer();
  ~PhoneServer() override;
  PhoneServer(const PhoneServer&) = delete;
  PhoneServer& operator=(const PhoneServer&) = delete;

  // False with the reason (the port is taken, ...) when it cannot listen.
  bool Start(Options options, std::string* error);
  // Closes every socket and joins the server's threads. Idempotent.
  void Stop();
  bool Running() const { return context_ != nullptr; }
  int Port() const { return port_; }
  const std::string& JoinCode() const { return options_.joinCode; }
  // The page's address with the join code, and its QR code.
  JoinInfo Join() const;

  void Poll(std::vector<PhoneEvent>& out) override;
  void Send(uint64_t connection, std::string text) override;
  void Close(uint64_t connection) override;
  double NowSeconds() const override;
  PhoneLinkStats Stats() const override;

 private:
  struct Connection;
  struct Outgoing {
    uint64_t connection = 0;
    std::string text;
    bool close = false;
  };

  static int OnRequest(mg_connection* conn, void* self);
  static int OnSocketConnect(const mg_connection* conn, void* self);
  static void OnSocketReady(mg_connection* conn, void* self);
  static int OnSocketData(mg_connection* conn, int bits, char* data, size_t length, void* self);
  static void OnSocketClose(const mg_connection* conn, void* self);

  int ServeRequest(mg_connection* conn);
  bool CodeInPath(std::string_view path, std::string_view* rest) const;
  int HandleData(Connection& c, int bits, std::string_view data);
  void PushEvent(PhoneEvent event);
  void SenderLoop();

  Options options_;
  WebSocketGate gate_;  // the port phones reach; civetweb is behind it
  mg_context* context_ = nullptr;
  int port_ = 0;

  mutable std::mutex connectionsMutex_;  // also held while writing to a socket
  std::map<uint64_t, Connection*> connections_;
  std::atomic<uint64_t> nextConnection_{1};

  std::mutex inboxMutex_;
  std::vector<PhoneEvent> inbox_;

  std::mutex outboxMutex_;
  std::condition_variable outboxReady_;
  std::deque<Outgoing> outbox_;
  bool stopping_ = false;
  std::thread sender_;

  struct Counters {
    std::atomic<uint64_t> wrongJoinCode{0}, refusedConnections{0}, floodDropped{0}, badDropped{0}, queueDropped{0},
        notFound{0};
  } counters_;
};

}  // namespace engine::remote
