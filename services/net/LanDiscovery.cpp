/*
 * One half broadcasts a short text datagram naming a service port, at most once a second; the
 * other binds the announcement port, drains what has arrived and turns valid datagrams into host
 * and port pairs. Both rest on one formatter and one parser, so the wire form is settled in a
 * single place. The host is not part of the text: the finder takes it from the datagram's source
 * address. Sockets are non-blocking and no thread runs here, so Start or Open must succeed first
 * and Poll must then be called regularly.
 */
#include "services/net/LanDiscovery.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "server/protocol/Types.h"

namespace net {

namespace {

// "GRAVITAG-ROOMS", the protocol version and the port, one space apart.
constexpr std::string_view kAnnouncementPrefix = "GRAVITAG-ROOMS ";
// The longest text the parser can accept is 26 bytes: 15 of prefix, up to 5 version digits, a
// space and up to 5 port digits.
constexpr std::size_t kMaxAnnouncementBytes = 64;
constexpr double kAnnounceIntervalSeconds = 1.0;

// Reads errno, so call it right after the failing call and before any close, which could overwrite
// the cause.
std::string Reason(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

int OpenUdpSocket(std::string* error) {
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0 && error) *error = Reason("socket");
  return fd;
}

// Takes digits only and the whole text: a sign, a blank or a trailing character fails. Five
// characters reach 99999 at most, so the value cannot overflow.
std::optional<unsigned> ParseUnsigned(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Broadcast addresses of the interfaces that have one, and loopback's.
std::vector<in_addr> BroadcastAddresses() {
  std::vector<in_addr> out;
  in_addr loopback{};
  loopback.s_addr = htonl(0x7fffffffu);  // 127.255.255.255
  out.push_back(loopback);
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (const ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
      if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
      // The broadcast field has a meaning only when IFF_BROADCAST is set, so the flag is tested
      // before the pointer is used.
      if ((a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_BROADCAST) == 0 || a->ifa_broadaddr == nullptr) continue;
      const in_addr address = reinterpret_cast<const sockaddr_in*>(a->ifa_broadaddr)->sin_addr;
      // Two interfaces on one network share a broadcast address; without this check each
      // announcement would go there twice.
      const bool known = std::any_of(out.begin(), out.end(), [&](const in_addr& b) { return b.s_addr == address.s_addr; });
      if (!known) out.push_back(address);
    }
    ::freeifaddrs(list);
  }
  return out;
}

}  // namespace

std::string FormatLanAnnouncement(std::uint16_t servicePort) {
  return std::string(kAnnouncementPrefix) + std::to_string(protocol::kProtocolVersion) + " " +
         std::to_string(servicePort);
}

std::optional<std::uint16_t> ParseLanAnnouncement(std::string_view datagram) {
  if (datagram.size() > kMaxAnnouncementBytes || !datagram.starts_with(kAnnouncementPrefix)) return std::nullopt;
  const std::string_view rest = datagram.substr(kAnnouncementPrefix.size());
  // Splits at the first space: "7 4242" gives version 7 and port 4242. A second space would stay
  // in the port text and make it fail.
  const std::size_t space = rest.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const auto version = ParseUnsigned(rest.substr(0, space));
  const auto port = ParseUnsigned(rest.substr(space + 1));
  // Five digits can exceed a port, so the range is checked before the cast; 70000 would otherwise
  // wrap to 4464.
  if (!version || *version != protocol::kProtocolVersion || !port || *port == 0 || *port > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(*port);
}

LanAnnouncer::~LanAnnouncer() { Stop(); }

bool LanAnnouncer::Start(std::uint16_t servicePort, std::uint16_t announcePort, std::string* error) {
  // Closes the socket of an earlier Start, so starting again changes the ports without leaking a
  // descriptor.
  Stop();
  socket_ = OpenUdpSocket(error);
  if (socket_ < 0) return false;
  const int on = 1;
  // Without this option the system refuses sends to a broadcast address.
  if (::setsockopt(socket_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
    if (error) *error = Reason("broadcast");
    Stop();
    return false;
  }
  servicePort_ = servicePort;
  announcePort_ = announcePort;
  // Makes the first Poll announce at once instead of a second later.
  nextSeconds_ = 0.0;
  return true;
}

void LanAnnouncer::Stop() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

void LanAnnouncer::Poll(double nowSeconds) {
  if (socket_ < 0 || nowSeconds < nextSeconds_) return;
  // Counted from now and not from the missed deadline, so a long stall is followed by one
  // announcement, not a burst. A poll at 5.3 sets the next to 6.3.
  nextSeconds_ = nowSeconds + kAnnounceIntervalSeconds;
  SendNow();
}

void LanAnnouncer::SendNow() {
  const std::string datagram = FormatLanAnnouncement(servicePort_);
  // Interfaces come and go (a laptop joins a network), so they are listed anew.
  for (const in_addr& address : BroadcastAddresses()) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(announcePort_);
    to.sin_addr = address;
    // A network without a route for broadcasts refuses; the others still get it.
    if (::sendto(socket_, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) >= 0) {
      // Counts datagrams, not rounds: one round over three addresses adds up to 3.
      ++sent_;
    }
  }
}

LanFinder::~LanFinder() { Close(); }

bool LanFinder::Open(std::uint16_t announcePort, std::string* error) {
  Close();
  socket_ = OpenUdpSocket(error);
  if (socket_ < 0) return false;
  // Every copy of the game on this machine listens on the same port and
  // hears every broadcast.
  const int on = 1;
  ::setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_port = htons(announcePort);
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  if (::bind(socket_, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) {
    if (error) *error = Reason("bind");
    Close();
    return false;
  }
  // Reads the port back from the socket, since for port 0 the system chose it during bind.
  sockaddr_in bound{};
  socklen_t length = sizeof bound;
  ::getsockname(socket_, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = ntohs(bound.sin_port);
  return true;
}

void LanFinder::Close() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
  port_ = 0;
}

std::vector<LanService> LanFinder::Poll() {
  std::vector<LanService> found;
  if (socket_ < 0) return found;
  // One byte over the limit, so that a longer datagram, cut to 65 bytes here, still fails the
  // parser's size check instead of passing as a full-length one.
  char buffer[kMaxAnnouncementBytes + 1];
  while (true) {
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t got = ::recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (got < 0) break;  // nothing more (or an error: the next poll tries again)
    const auto port = ParseLanAnnouncement(std::string_view(buffer, static_cast<std::size_t>(got)));
    if (!port || length != sizeof from || from.sin_family != AF_INET) {
      ++refused_;
      continue;
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    LanService service{text, *port};
    // Duplicates are dropped within this call only; a service still announcing is returned again
    // by a later poll. One machine heard from two source addresses gives two entries.
    const bool known = std::any_of(found.begin(), found.end(), [&](const LanService& s) {
      return s.host == service.host && s.port == service.port;
    });
    if (!known) found.push_back(std::move(service));
  }
  return found;
}

}  // namespace net
