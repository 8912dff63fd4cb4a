// Copies of the game find a room service announced on the local network.

#include "services/net/LanDiscovery.h"

#include "server/protocol/Types.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace net {
namespace {

TEST(LanDiscovery, TheParserTakesExactlyWhatTheAnnouncerWrites) {
  const std::string v = std::to_string(protocol::kProtocolVersion);
  const std::string other = std::to_string(protocol::kProtocolVersion + 1);
  EXPECT_EQ(FormatLanAnnouncement(7777), "GRAVITAG-ROOMS " + v + " 7777");
  EXPECT_EQ(ParseLanAnnouncement(FormatLanAnnouncement(7777)), 7777);
  EXPECT_EQ(ParseLanAnnouncement("GRAVITAG-ROOMS " + v + " 1"), 1);
  EXPECT_EQ(ParseLanAnnouncement("GRAVITAG-ROOMS " + v + " 65535"), 65535);
  for (const std::string& bad : std::vector<std::string>{
           "", "GRAVITAG-ROOMS", "GRAVITAG-ROOMS " + v, "GRAVITAG-ROOMS " + other + " 7777", "GRAVITAG-ROOMS " + v + " 0",
           "GRAVITAG-ROOMS " + v + " 65536", "GRAVITAG-ROOMS " + v + " 7777 ", "GRAVITAG-ROOMS " + v + " +7777",
           "GRAVITAG-ROOMS " + v + " -1", "gravitag-rooms " + v + " 7777", "GRAVITAG-ROOMS " + v + " 77x",
           "GRAVITAG-ROOMS " + v + " 7777777777777777777777777777777777777777777777777777777777"}) {
    EXPECT_FALSE(ParseLanAnnouncement(bad).has_value()) << bad;
  }
}

TEST(LanDiscovery, AServiceAnnouncedOnThisMachineIsFoundAndJunkIsCounted) {
  LanFinder finder;
  ASSERT_TRUE(finder.Open(0));
  // Junk on the same port first.
  const int junk = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(finder.Port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const char garbage[] = "GRAVITAG-ROOMS 99 1";
  ::sendto(junk, garbage, sizeof garbage - 1, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
  ::close(junk);

  LanAnnouncer announcer;
  ASSERT_TRUE(announcer.Start(4321, finder.Port()));
  announcer.Poll(0.0);
  announcer.Poll(0.5);  // within the second: nothing more
  std::vector<LanService> found;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (found.empty() && std::chrono::steady_clock::now() < deadline) {
    found = finder.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front().port, 4321);
  EXPECT_FALSE(found.front().host.empty());
  EXPECT_GE(announcer.Sent(), 1u);
  EXPECT_EQ(finder.Refused(), 1u);
}

}  // namespace
}  // namespace net
