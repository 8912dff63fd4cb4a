#include "engine/remote/server/WebSocketGate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace engine::remote {

namespace {

// Read from either side at most this much before it has been passed on, so
// a connection never holds more than two of these and a frame header.
constexpr size_t kChunkBytes = 4096;
constexpr std::string_view kHeadEnd = "\r\n\r\n";
// civetweb's answer when it takes a socket; anything else is plain HTTP.
constexpr std::string_view kSwitching = "HTTP/1.1 101";
constexpr int kListenBacklog = 64;

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void NoDelay(int fd) {
  const int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

bool ParseListen(const std::string& listen, sockaddr_in* addr) {
  std::string host = "0.0.0.0";
  std::string port = listen;
  if (const size_t colon = listen.rfind(':'); colon != std::string::npos) {
    host = listen.substr(0, colon);
    port = listen.substr(colon + 1);
  }
  if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return false;
  }
  const int number = std::stoi(port);
  if (number > 65535) return false;
  *addr = {};
  addr->sin_family = AF_INET;
  addr->sin_port = htons(static_cast<uint16_t>(number));
  return ::inet_pton(AF_INET, host.c_str(), &addr->sin_addr) == 1;
}

// A connection to civetweb on loopback. The connect does not wait: civetweb's
// backlog has room for every connection the gate lets in.
int ConnectInner(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  NoDelay(fd);
  return fd;
}

// What came on a socket: the bytes read, 0 at the end of the stream, -1 on
// an error, -2 when nothing has come after all.
ssize_t ReadSome(int fd, char* buffer, size_t size) {
  const ssize_t n = ::recv(fd, buffer, size, 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return -2;
  return n;
}

// Sends what the socket takes now; false when it has failed.
bool Flush(int fd, std::string& out) {
  while (!out.empty()) {
    const ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
    out.erase(0, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<FrameHeader> ReadFrameHeader(std::span<const uint8_t> bytes) {
  if (bytes.size() < 2) return std::nullopt;
  const uint8_t length7 = bytes[1] & 0x7F;
  const size_t lengthBytes = length7 == 126 ? 2 : length7 == 127 ? 8 : 0;
  const size_t maskBytes = (bytes[1] & 0x80) != 0 ? 4 : 0;
  FrameHeader header;
  header.headerBytes = 2 + lengthBytes + maskBytes;
  if (bytes.size() < header.headerBytes) return std::nullopt;
  header.payloadBytes = lengthBytes == 0 ? length7 : 0;
  for (size_t i = 0; i < lengthBytes; ++i) header.payloadBytes = (header.payloadBytes << 8) | bytes[2 + i];
  return header;
}

// One client's connection and its twin to civetweb.
struct WebSocketGate::Link {
  enum class Phase {
    Request,  // the client's request head, passed on as it comes
    Answer,   // the head is through; civetweb's answer tells what follows
    Frames,   // a socket: the client's frames, each header checked first
    Plain,    // plain HTTP: passed on as it is
  };
  int client = -1;
  int inner = -1;
  Phase phase = Phase::Request;
  size_t headEndMatched = 0;  // how much of "\r\n\r\n" the bytes so far end with
  std::string held;           // client bytes after the head, until civetweb has answered
  std::string answerStart;    // civetweb's first bytes, up to the length of kSwitching
  uint8_t header[14] = {};    // the frame header coming in
  size_t headerHave = 0;
  uint64_t payloadLeft = 0;   // of the frame whose header passed
  std::string toInner;        // at most a chunk and a frame header
  std::string toClient;       // at most a chunk
  bool clientEnded = false;   // the client's stream has ended
  bool innerEnded = false;    // civetweb's stream has ended
  bool innerShut = false;     // civetweb has been told the client's end
  bool refused = false;       // a frame was too long: nothing more is read
  bool askedClientRead = false;
  bool askedInnerRead = false;

  // Passes the client's bytes on as the phase says; false when a frame
  // announces more than `maxPayload`.
  bool FromClient(std::string_view data, uint64_t maxPayload) {
    while (!data.empty()) {
      switch (phase) {
        case Phase::Request: {
          size_t used = 0;
          while (used < data.size() && headEndMatched < kHeadEnd.size()) {
            const char c = data[used++];
            headEndMatched = c == kHeadEnd[headEndMatched] ? headEndMatched + 1 : (c == '\r' ? 1 : 0);
          }
          toInner.append(data.substr(0, used));
          data.remove_prefix(used);
          if (headEndMatched == kHeadEnd.size()) phase = Phase::Answer;
          break;
        }
        case Phase::Answer:
          held.append(data);
          return true;
        case Phase::Plain:
          toInner.append(data);
          return true;
        case Phase::Frames:
          if (payloadLeft > 0) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(payloadLeft, data.size()));
            toInner.append(data.substr(0, n));
            data.remove_prefix(n);
            payloadLeft -= n;
            break;
          }
          header[headerHave++] = static_cast<uint8_t>(data.front());
          data.remove_prefix(1);
          if (const std::optional<FrameHeader> frame = ReadFrameHeader({header, headerHave})) {
            if (frame->payloadBytes > maxPayload) return false;
            toInner.append(reinterpret_cast<const char*>(header), headerHave);
            headerHave = 0;
            payloadLeft = frame->payloadBytes;
          }
          break;
      }
    }
    return true;
  }

  // Once the head is through and civetweb's answer is known, the bytes held
  // meanwhile go on as what follows; false when they hold a frame too long.
  bool Decide(uint64_t maxPayload) {
    if (phase != Phase::Answer || (answerStart.size() < kSwitching.size() && !innerEnded && inner >= 0)) return true;
    phase = answerStart == kSwitching ? Phase::Frames : Phase::Plain;
    const std::string bytes = std::move(held);
    held.clear();
    return FromClient(bytes, maxPayload);
  }

  // After a round of reads and writes: when one side has ended, the other
  // gets what is left of it and then the end too.
  void Settle() {
    if (refused) CloseFd(client);
    const bool clientDone = client < 0 || clientEnded || refused;
    if (clientDone && inner >= 0 && toInner.empty()) {
      if (client < 0) {
        CloseFd(inner);
      } else if (!innerShut) {
        ::shutdown(inner, SHUT_WR);
        innerShut = true;
      }
    }
    if ((inner < 0 || innerEnded) && client >= 0 && toClient.empty()) CloseFd(client);
    if (client < 0 && innerEnded) CloseFd(inner);
  }
  bool Done() const { return client < 0 && inner < 0; }
};

WebSocketGate::~WebSocketGate() { Stop(); }

bool WebSocketGate::Listen(const std::string& listen, std::string* error) {
  Stop();
  sockaddr_in addr{};
  if (!ParseListen(listen, &addr)) {
    if (error) *error = "cannot listen on " + listen + ": not a port or an IPv4 address and port";
    return false;
  }
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  const int one = 1;
  // A game started again at once finds its port free of the last one's
  // closing connections; two listeners on one port are still refused.
  if (listener_ >= 0) ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, kListenBacklog) != 0) {
    if (error) *error = "cannot listen on " + listen + ": " + std::strerror(errno);
    CloseFd(listener_);
    return false;
  }
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.sin_port);
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    if (error) *error = std::string("cannot listen: ") + std::strerror(errno);
    CloseFd(listener_);
    port_ = 0;
    return false;
  }
  wakeRead_ = wake[0];
  wakeWrite_ = wake[1];
  return true;
}

void WebSocketGate::Start(Options options) {
  if (listener_ < 0 || thread_.joinable()) return;
  options_ = std::move(options);
  thread_ = std::thread([this] { Run(); });
}

void WebSocketGate::Stop() {
  if (thread_.joinable()) {
    (void)!::write(wakeWrite_, "x", 1);
    thread_.join();
  }
  CloseFd(listener_);
  CloseFd(wakeRead_);
  CloseFd(wakeWrite_);
  port_ = 0;
}

void WebSocketGate::Run() {
  std::vector<std::unique_ptr<Link>> links;
  std::vector<pollfd> fds;
  char buffer[kChunkBytes];
  const uint64_t maxPayload = options_.maxFramePayloadBytes;
  auto refuse = [&](Link& link) {
    link.refused = true;
    if (options_.onFrameRefused) options_.onFrameRefused();
  };
  while (true) {
    fds.clear();
    fds.push_back({wakeRead_, POLLIN, 0});
    fds.push_back({listener_, POLLIN, 0});
    for (const auto& link : links) {
      Link& l = *link;
      l.askedClientRead = l.client >= 0 && !l.clientEnded && !l.refused && l.toInner.empty() && l.phase != Link::Phase::Answer;
      l.askedInnerRead = l.inner >= 0 && !l.innerEnded && l.toClient.empty();
      const short clientEvents = static_cast<short>((l.askedClientRead ? POLLIN : 0) | (l.toClient.empty() ? 0 : POLLOUT));
      const short innerEvents = static_cast<short>((l.askedInnerRead ? POLLIN : 0) | (l.toInner.empty() ? 0 : POLLOUT));
      fds.push_back({l.client, clientEvents, 0});  // a closed side (-1) is left out by poll
      fds.push_back({l.inner, innerEvents, 0});
    }
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[0].revents != 0) break;

    for (size_t i = 0; i < links.size(); ++i) {
      Link& l = *links[i];
      const short clientSeen = fds[2 + 2 * i].revents;
      const short innerSeen = fds[3 + 2 * i].revents;
      constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;
      if (l.client >= 0 && (clientSeen & (POLLIN | kGone))) {
        if (l.askedClientRead) {
          const ssize_t n = ReadSome(l.client, buffer, sizeof buffer);
          if (n > 0) {
            if (!l.FromClient({buffer, static_cast<size_t>(n)}, maxPayload)) refuse(l);
          } else if (n == 0) {
            l.clientEnded = true;
          } else if (n == -1) {
            CloseFd(l.client);
          }
        } else if (clientSeen & kGone) {
          CloseFd(l.client);  // gone while its bytes waited to go on
        }
      }
      if (l.inner >= 0 && (innerSeen & (POLLIN | kGone))) {
        if (l.askedInnerRead) {
          const ssize_t n = ReadSome(l.inner, buffer, sizeof buffer);
          if (n > 0) {
            const std::string_view got(buffer, static_cast<size_t>(n));
            if (l.answerStart.size() < kSwitching.size()) l.answerStart.append(got.substr(0, kSwitching.size() - l.answerStart.size()));
            l.toClient.append(got);
          } else if (n == 0) {
            l.innerEnded = true;
          } else if (n == -1) {
            CloseFd(l.inner);
            l.innerEnded = true;
          }
        } else if (innerSeen & kGone) {
          CloseFd(l.inner);
          l.innerEnded = true;
        }
      }
      if (!l.refused && !l.Decide(maxPayload)) refuse(l);
      // Whatever came goes on at once, not a round later.
      if (l.inner >= 0 && !l.toInner.empty() && !Flush(l.inner, l.toInner)) {
        CloseFd(l.inner);
        l.innerEnded = true;
      }
      if (l.client >= 0 && !l.toClient.empty() && !Flush(l.client, l.toClient)) CloseFd(l.client);
      l.Settle();
    }
    std::erase_if(links, [](const std::unique_ptr<Link>& l) { return l->Done(); });

    if (fds[1].revents & POLLIN) {
      while (true) {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client < 0) break;
        if (static_cast<int>(links.size()) >= options_.maxConnections) {
          ::close(client);
          if (options_.onConnectionRefused) options_.onConnectionRefused();
          continue;
        }
        const int inner = ConnectInner(options_.innerPort);
        if (inner < 0) {
          ::close(client);
          continue;
        }
        NoDelay(client);
        auto link = std::make_unique<Link>();
        link->client = client;
        link->inner = inner;
        link->toInner.reserve(kChunkBytes + sizeof link->header);
        link->toClient.reserve(kChunkBytes);
        links.push_back(std::move(link));
      }
    }
  }
  for (auto& link : links) {
    CloseFd(link->client);
    CloseFd(link->inner);
  }
}

}  // namespace engine::remote
