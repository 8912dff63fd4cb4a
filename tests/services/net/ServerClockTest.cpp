#include "services/net/ServerClock.h"

#include <gtest/gtest.h>

#include "services/net/NetTestRig.h"

namespace nettest {
namespace {

TEST(ServerClock, TheShortestRoundTripSetsTheOffset) {
  net::ServerClock clock;
  EXPECT_EQ(clock.ServerTime(5.0), 0.0);
  // Server is 100 s ahead. A slow sample whose reply sat in a queue on the
  // way back would put it 0.2 s too far behind; the fast one is right.
  clock.AddSample(10.0, 110.0, 10.4);
  clock.AddSample(11.0, 111.005, 11.01);
  EXPECT_NEAR(clock.ServerTime(12.0), 112.0, 1e-9);
  EXPECT_NEAR(clock.RoundTripSeconds(), 0.01, 1e-9);
}

TEST(ServerClock, NeverRunsBackwardsWhenABetterSampleArrives) {
  net::ServerClock clock;
  clock.AddSample(0.0, 100.5, 1.0);   // offset 100
  const double before = clock.ServerTime(2.0);
  clock.AddSample(2.0, 101.9, 2.0);   // offset 99.9, shorter round trip
  EXPECT_GE(clock.ServerTime(2.0), before);
  EXPECT_NEAR(clock.ServerTime(3.0), 102.9, 1e-9);
}

TEST(ServerClock, ClientsAgreeWithTheServerOnLoopback) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  // Let the quick pings after the handshake come back.
  const double settleUntil = a.client->ServerTime() + 0.5;
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->ServerTime() > settleUntil; }));
  const double server = rig.Service().ServerTimeSeconds();
  const double ta = a.client->ServerTime();
  const double tb = b.client->ServerTime();
  // A few ms on an idle loopback; the bound leaves room for a loaded,
  // sanitised test machine without letting a wrong clock through.
  EXPECT_NEAR(ta, server, 0.02);
  EXPECT_NEAR(tb, server, 0.02);
  EXPECT_LT(a.client->RoundTripSeconds(), 0.05);

  // Relayed calls carry the server's stamp from between send and receive.
  const net::ViewId view = a.client->Instantiate("ZippoloPlayer", {}, {});
  const double sentAt = a.client->ServerTime();
  ASSERT_TRUE(a.client->SendRpc(view, "RPCSwitchGravity", net::RpcTarget::Others, {}));
  ASSERT_TRUE(rig.PumpUntil([&] { return !b.listener.rpcs.empty(); }));
  const double receivedAt = b.client->ServerTime();
  EXPECT_GT(b.listener.rpcs[0].serverTimeSeconds, sentAt - 0.02);
  EXPECT_LT(b.listener.rpcs[0].serverTimeSeconds, receivedAt + 0.02);
}

}  // namespace
}  // namespace nettest
