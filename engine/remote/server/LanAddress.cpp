/*
 * Picks the address by walking the system's interface list once, keeping the best candidate so
 * far.
 */
#include "engine/remote/server/LanAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace engine::remote {

namespace {

bool IsPrivate(uint32_t hostOrder) {
  return (hostOrder >> 24) == 10 || (hostOrder >> 20) == ((172u << 4) | 1u) || (hostOrder >> 16) == ((192u << 8) | 168u);
}

}  // namespace

std::string LanAddress() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return "127.0.0.1";
  std::string best;
  bool bestPrivate = false;
  for (ifaddrs* a = list; a; a = a->ifa_next) {
    if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || (a->ifa_flags & IFF_LOOPBACK)) continue;
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    const uint32_t host = ntohl(in->sin_addr.s_addr);
    const bool isPrivate = IsPrivate(host);
    // The first address stands until a private one replaces it; after that nothing does.
    if (!best.empty() && (bestPrivate || !isPrivate)) continue;
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) continue;
    best = text;
    bestPrivate = isPrivate;
  }
  freeifaddrs(list);
  return best.empty() ? "127.0.0.1" : best;
}

}  // namespace engine::remote
