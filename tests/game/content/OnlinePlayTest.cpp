/*
 * Exercises the way into online play, from reading the service address to two runtimes meeting in
 * one room. The address is parsed on its own first, then a bad stored one has to stop the start
 * with a logged reason. In the last test one runtime hosts the room service and the other finds it
 * through announcements on a shared port. Both are stepped in turn on one thread, since neither
 * can progress unless the other also gets frames. Singletons belong to a runtime, so a scope
 * chooses whose instance is read.
 */
#include "game/content/OnlinePlay.h"

#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "game/content/Content.h"
#include "game/content/LocalRoomService.h"
#include "game/online/OnlineRig.h"
#include "services/net/LanDiscovery.h"
#include "services/net/RoomSession.h"

namespace game::content {
namespace {

TEST(OnlinePlay, AServerAddressIsHostColonPort) {
  using Address = std::optional<std::pair<std::string, std::uint16_t>>;
  // Port 1 is the lowest accepted, and 0 and 65536 in the list below sit just outside the range.
  // Signs and trailing letters are refused too, so "77a" does not pass as 77.
  EXPECT_EQ(ParseServerAddress("example.org:7777"), (Address{{"example.org", 7777}}));
  EXPECT_EQ(ParseServerAddress("10.0.0.5:1"), (Address{{"10.0.0.5", 1}}));
  for (const char* bad : {"", "host", "host:", ":7777", "host:0", "host:65536", "host:77a", "host:-1", "host:+80"}) {
    EXPECT_FALSE(ParseServerAddress(bad).has_value()) << bad;
  }
}

TEST(OnlinePlay, ABadServerSettingIsRefusedWithAReason) {
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  runtime.log().StartCapture();
  RegisterLevels(runtime);
  // The text has no colon and so no port. The start must return false and log once, quoting the
  // stored text.
  runtime.preferences().SetString(kOnlineServerKey, "nowhere");
  EXPECT_FALSE(StartOnlinePlay(runtime, {}));
  EXPECT_EQ(runtime.log().CountCaptured("the room service address \"nowhere\" is not HOST:PORT"), 1u);
}

// A free UDP port for announcements, so that tests never meet real games.
std::uint16_t FreeAnnouncePort() {
  // Port 0 lets the system pick an unused port. The number is read while the probe still has it
  // open.
  net::LanFinder probe;
  probe.Open(0);
  return probe.Port();
}

TEST(OnlinePlay, ACopyOfTheGameFindsTheServiceAnotherCopyHostsAndTheyShareARoom) {
  const std::uint16_t announcePort = FreeAnnouncePort();
  std::vector<std::unique_ptr<engine::Runtime>> copies;
  for (int i = 0; i < 2; ++i) {
    auto& rt = *copies.emplace_back(std::make_unique<engine::Runtime>());
    rt.log().SetEchoToStderr(false);
    rt.log().StartCapture();
    // The seeds 5 and 6 differ, so the two copies do not draw the same random numbers.
    rt.random().Seed(5 + i);
    RegisterLevels(rt);
    LocalRoomService& service = LocalRoomService::Ensure(rt);
    // Both copies need the same announce port to meet. Port 0 for hosting leaves the choice to the
    // system, which is why the guest's port is later compared with HostedPort() and not with a
    // constant.
    service.announcePort = announcePort;
    service.hostPort = 0;
  }
  engine::Runtime& host = *copies[0];
  engine::Runtime& guest = *copies[1];
  OnlineOptions hosting;
  hosting.host = true;
  ASSERT_TRUE(StartOnlinePlay(host, hosting));
  ASSERT_TRUE(StartOnlinePlay(guest, {}));
  // The scope ends with the lambda, but the returned session belongs to the runtime and can be
  // used after it.
  const auto session = [](engine::Runtime& rt) -> net::RoomSession& {
    engine::Runtime::Scope scope(rt);
    return *net::RoomSession::instance;
  };
  // The limit is in real time because messages travel through real sockets, however much game time
  // the steps add.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(session(host).InRoom() && session(guest).InRoom() && session(host).Players().size() == 2)) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    host.Step(0.02f);
    guest.Step(0.02f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // LocalRoomService::instance below must mean the host's service, so the host's scope stays open
  // to the end.
  engine::Runtime::Scope scope(host);
  EXPECT_TRUE(LocalRoomService::instance->IsHosting());
  EXPECT_EQ(session(guest).EndpointPort(), LocalRoomService::instance->HostedPort());
  EXPECT_EQ(session(guest).client()->RoomName(), session(host).client()->RoomName());
  EXPECT_EQ(host.ActiveSceneName(), OnlineSceneName(kOnlineArena));
}

}  // namespace
}  // namespace game::content
