// What the phones' gate adds to a message's trip: a phone's press (a small
// masked WebSocket frame) goes to a loopback server that takes the socket
// ("101") and sends every byte straight back, once directly and once through
// a WebSocketGate in front of it. The round trip through the gate crosses it
// twice, so the gate's share of a press on its way in is about half the
// difference.
//
//   build/bench/remote/gate_bench
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/remote/server/WebSocketGate.h"

namespace {

constexpr std::string_view kAnswer = "HTTP/1.1 101 Switching Protocols\r\n\r\n";

int Listener(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) return -1;
  socklen_t length = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length);
  *port = ntohs(addr.sin_port);
  return fd;
}

void NoDelay(int fd) {
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Takes one connection, answers its request head with "101" and echoes
// everything after it until the connection ends.
class EchoServer {
 public:
  EchoServer() : listener_(Listener(&port_)), thread_([this] { Run(); }) {}
  ~EchoServer() {
    // Wakes an accept that never got its connection.
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    if (listener_ >= 0) ::close(listener_);
  }
  int Port() const { return port_; }

 private:
  void Run() {
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) return;
    NoDelay(fd);
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        ::close(fd);
        return;
      }
      head.append(buffer, static_cast<size_t>(n));
    }
    ::send(fd, kAnswer.data(), kAnswer.size(), MSG_NOSIGNAL);
    const std::string rest = head.substr(head.find("\r\n\r\n") + 4);
    if (!rest.empty()) ::send(fd, rest.data(), rest.size(), MSG_NOSIGNAL);
    while (true) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      ::send(fd, buffer, static_cast<size_t>(n), MSG_NOSIGNAL);
    }
    ::close(fd);
  }
  int port_ = 0;
  int listener_ = -1;
  std::thread thread_;
};

bool ReadExactly(int fd, char* out, size_t size) {
  size_t have = 0;
  while (have < size) {
    const ssize_t n = ::recv(fd, out + have, size - have, 0);
    if (n <= 0) return false;
    have += static_cast<size_t>(n);
  }
  return true;
}

int Connect(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return -1;
  NoDelay(fd);
  constexpr std::string_view kRequest = "GET /ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n\r\n";
  ::send(fd, kRequest.data(), kRequest.size(), MSG_NOSIGNAL);
  char answer[kAnswer.size()];
  if (!ReadExactly(fd, answer, sizeof answer) || std::string_view(answer, sizeof answer) != kAnswer) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A press as the page sends it: {"t":"press"} in a masked text frame.
std::string PressFrame() {
  const std::string text = R"({"t":"press"})";
  std::string frame;
  frame.push_back(static_cast<char>(0x81));
  frame.push_back(static_cast<char>(0x80 | text.size()));
  const char mask[4] = {0x11, 0x22, 0x33, 0x44};
  frame.append(mask, 4);
  for (size_t i = 0; i < text.size(); ++i) frame.push_back(static_cast<char>(text[i] ^ mask[i % 4]));
  return frame;
}

void RoundTrips(benchmark::State& state, int port) {
  const int fd = Connect(port);
  if (fd < 0) {
    state.SkipWithError("no connection");
    return;
  }
  const std::string frame = PressFrame();
  std::vector<char> back(frame.size());
  for (auto _ : state) {
    ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    if (!ReadExactly(fd, back.data(), back.size())) {
      state.SkipWithError("the echo stopped");
      break;
    }
  }
  ::close(fd);
}

void BM_PressRoundTripDirect(benchmark::State& state) {
  EchoServer echo;
  RoundTrips(state, echo.Port());
}
BENCHMARK(BM_PressRoundTripDirect)->UseRealTime();

void BM_PressRoundTripThroughTheGate(benchmark::State& state) {
  EchoServer echo;
  engine::remote::WebSocketGate gate;
  std::string error;
  if (!gate.Listen("127.0.0.1:0", &error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  engine::remote::WebSocketGate::Options options;
  options.innerPort = echo.Port();
  gate.Start(options);
  RoundTrips(state, gate.Port());
  gate.Stop();
}
BENCHMARK(BM_PressRoundTripThroughTheGate)->UseRealTime();

}  // namespace
