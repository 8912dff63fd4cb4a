/*
 * One thread polls the listening socket and a socket for each client, passes on what arrives and
 * drops a random share. The socket a datagram comes in on decides its direction. The port is bound
 * and read back before the thread starts, so Port() is valid once the constructor returns. The
 * thread alone touches the upstream map until the destructor has joined it, while the counters are
 * atomic because callers read them meanwhile.
 */
#include "services/net/UdpProxy.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace nettest {

namespace {

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

int BoundSocket(std::uint16_t port) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  if (s < 0) throw std::runtime_error("proxy socket");
  const sockaddr_in address = Loopback(port);
  if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(s);
    throw std::runtime_error("proxy bind");
  }
  return s;
}

// The port fills the low 16 bits and the address the bits above, so two different clients cannot
// share a key.
std::uint64_t Key(const sockaddr_in& a) {
  return (std::uint64_t{a.sin_addr.s_addr} << 16) | a.sin_port;
}

}  // namespace

UdpProxy::UdpProxy(std::uint16_t serverPort, double lossRate, std::uint32_t seed)
    : server(Loopback(serverPort)), loss(lossRate), random(seed) {
  listenSocket = BoundSocket(0);
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listenSocket, reinterpret_cast<sockaddr*>(&bound), &length);
  listenPort = ntohs(bound.sin_port);
  thread = std::thread([this] { Run(); });
}

UdpProxy::~UdpProxy() {
  // The thread sees this within one poll timeout of 20 ms. Sockets are closed only after the join,
  // while nobody polls them.
  stop = true;
  thread.join();
  for (auto& [key, upstream] : upstreams) ::close(upstream.socket);
  ::close(listenSocket);
}

bool UdpProxy::Lose() {
  // The draw lies in [0, 1), so a rate of 0 loses nothing and a rate of 1 loses everything.
  if (std::uniform_real_distribution<double>(0.0, 1.0)(random) >= loss) return false;
  ++lost;
  return true;
}

void UdpProxy::Run() {
  std::vector<std::uint8_t> buffer(65536);
  std::vector<pollfd> fds;
  std::vector<Upstream*> owners;
  while (!stop) {
    fds.assign(1, pollfd{listenSocket, POLLIN, 0});
    owners.assign(1, nullptr);
    // Rebuilt on each pass because a new client adds a socket. Pointers to map elements survive
    // insertions.
    for (auto& [key, upstream] : upstreams) {
      fds.push_back(pollfd{upstream.socket, POLLIN, 0});
      owners.push_back(&upstream);
    }
    if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t size = ::recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0,
                                      reinterpret_cast<sockaddr*>(&from), &length);
      if (size < 0) continue;
      if (owners[i] == nullptr) {
        // Client to server, through the client's own upstream socket.
        auto [it, added] = upstreams.try_emplace(Key(from));
        if (added) {
          it->second.socket = BoundSocket(0);
          it->second.client = from;
        }
        if (Lose()) continue;
        ::sendto(it->second.socket, buffer.data(), static_cast<std::size_t>(size), 0,
                 reinterpret_cast<const sockaddr*>(&server), sizeof server);
      } else {
        if (Lose()) continue;
        ::sendto(listenSocket, buffer.data(), static_cast<std::size_t>(size), 0,
                 reinterpret_cast<const sockaddr*>(&owners[i]->client), sizeof owners[i]->client);
      }
      ++forwarded;
    }
  }
}

}  // namespace nettest
