// A room whose every link loses one datagram in ten still agrees on players,
// master client, views, buffered calls, call order and the latest state.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/net/NetTestRig.h"
#include "services/net/UdpProxy.h"

namespace nettest {
namespace {

using net::RpcTarget;

TEST(LossyLink, ARoomConvergesThroughTenPercentLoss) {
  NetTestRig rig;
  UdpProxy proxy(rig.Port(), 0.10, 20240611);
  const auto connectThroughProxy = [&](TestPeer& peer) {
    ASSERT_TRUE(peer.client->Connect("127.0.0.1", proxy.Port(), "1.3"));
    ASSERT_TRUE(rig.PumpUntil([&] { return peer.listener.connected == 1; }, 30.0));
  };
  TestPeer& a = rig.AddPeer();
  TestPeer& b = rig.AddPeer();
  connectThroughProxy(a);
  connectThroughProxy(b);
  a.client->CreateRoom(10);
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->InRoom(); }, 30.0));
  b.client->JoinRandomRoom();
  ASSERT_TRUE(rig.PumpUntil([&] { return b.client->InRoom() && a.client->Players().size() == 2; }, 30.0));

  const ViewId bot = a.client->InstantiateRoomObject("Bot", {}, {});
  const ViewId player = b.client->Instantiate("ZippoloPlayer", {}, {});
  constexpr int kCalls = 40;
  for (int i = 0; i < kCalls; ++i) {
    const std::vector<Value> args = {std::int32_t{i}};
    a.client->SendRpc(bot, "RPCSwitchGravity", RpcTarget::AllBufferedViaServer, args);
    b.client->SendRpc(player, "RPCKillOtherPlayer", RpcTarget::AllViaServer, args);
    a.client->Service();
    b.client->Service();
  }
  std::int32_t written = 0;
  a.listener.stateWriter = [&written](ViewId, std::vector<Value>& values) { values = {written}; };
  a.client->SetSendRate(30);
  a.client->SetStateStream(bot, true);
  written = 77;

  ASSERT_TRUE(rig.PumpUntil(
      [&] {
        return a.listener.rpcs.size() == 2 * kCalls && b.listener.rpcs.size() == 2 * kCalls &&
               b.client->FindView(bot) != nullptr && a.client->FindView(player) != nullptr;
      },
      30.0));
  EXPECT_EQ(a.listener.RpcLines(), b.listener.RpcLines());

  // Unreliable states get through often enough that the latest arrives.
  ASSERT_TRUE(rig.PumpUntil(
      [&] { return !b.listener.states.empty() && b.listener.states.back().values == std::vector<Value>{77}; },
      30.0));

  TestPeer& c = rig.AddPeer();
  connectThroughProxy(c);
  c.client->JoinRandomRoom();
  ASSERT_TRUE(rig.PumpUntil([&] { return c.listener.rpcs.size() == kCalls; }, 30.0));
  EXPECT_THAT(c.client->Views(), ::testing::ElementsAre(bot, player));

  a.client->LeaveRoom(false);
  ASSERT_TRUE(rig.PumpUntil([&] { return b.client->IsMasterClient() && c.client->MasterClientActor() == 2; }, 30.0));
  EXPECT_THAT(c.client->Views(), ::testing::ElementsAre(bot, player));
  EXPECT_THAT(c.client->Players(), ::testing::ElementsAre(2u, 3u));
  EXPECT_GT(proxy.Lost(), 0u);
}

}  // namespace
}  // namespace nettest
