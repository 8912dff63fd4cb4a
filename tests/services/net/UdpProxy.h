#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <thread>

#include <netinet/in.h>

namespace nettest {

// Forwards UDP datagrams between clients and a server on loopback and loses
// a share of them in each direction, as a bad mobile link would. Each client
// address gets an upstream socket of its own, so the server sees one peer
// per client. Runs on a thread of its own until destroyed.
class UdpProxy {
 public:
  UdpProxy(std::uint16_t serverPort, double lossRate, std::uint32_t seed);
  ~UdpProxy();
  UdpProxy(const UdpProxy&) = delete;
  UdpProxy& operator=(const UdpProxy&) = delete;

  std::uint16_t Port() const { return listenPort; }
  std::uint64_t Forwarded() const { return forwarded.load(); }
  std::uint64_t Lost() const { return lost.load(); }

 private:
  struct Upstream {
    int socket = -1;  // owned
    sockaddr_in client{};
  };

  void Run();
  bool Lose();

  int listenSocket = -1;  // owned
  std::uint16_t listenPort = 0;
  sockaddr_in server{};
  double loss = 0.0;
  std::mt19937 random;
  std::map<std::uint64_t, Upstream> upstreams;  // by client address and port
  std::atomic<bool> stop{false};
  std::atomic<std::uint64_t> forwarded{0};
  std::atomic<std::uint64_t> lost{0};
  std::thread thread;
};

}  // namespace nettest
