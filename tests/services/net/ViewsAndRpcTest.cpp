// Network views, remote procedures and their target groups, buffered
// delivery to late joiners and the state stream.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/net/NetTestRig.h"

namespace nettest {
namespace {

using net::Quat;
using net::RpcTarget;
using net::Vec3;
using ::testing::ElementsAre;

// The identity rotation, spelled out with its 1 in the last place.
const Quat kNoRotation{0.0f, 0.0f, 0.0f, 1.0f};

TEST(Views, InstancingReachesEveryoneAndLaterJoinersWithOwnerAndPlace) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  const ViewId id = b.client->Instantiate("ZippoloPlayer", {1.5f, -2.0f, 0.0f}, kNoRotation, 0);
  // Ids tell the players apart: the first view of player 2 is 2001, while the first two of player
  // 1 are 1001 and 1002 in the tests below.
  ASSERT_EQ(id, 2001u);
  EXPECT_TRUE(b.client->IsMine(id));
  // Checked before any pumping, so the creator knows its view and owner without waiting for the
  // server.
  EXPECT_EQ(b.client->OwnerOf(id), 2u);
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->FindView(id) != nullptr; }));
  EXPECT_FALSE(a.client->IsMine(id));
  EXPECT_FALSE(a.client->IsRoomObject(id));
  ASSERT_EQ(a.listener.instantiated.size(), 1u);
  EXPECT_EQ(a.listener.instantiated[0].templateName, "ZippoloPlayer");
  EXPECT_EQ(a.listener.instantiated[0].owner, 2u);
  EXPECT_EQ(a.listener.instantiated[0].position, (Vec3{1.5f, -2.0f, 0.0f}));
  EXPECT_TRUE(b.listener.instantiated.empty());  // the creator made its own at once

  TestPeer& c = rig.PeerJoiningRandom();
  ASSERT_TRUE(rig.PumpUntil([&] { return c.client->FindView(id) != nullptr; }));
  EXPECT_EQ(c.client->OwnerOf(id), 2u);
}

TEST(Views, RoomObjectsAreMasterOnlyAndOutliveTheirCreator) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  // An id of 0 stands for a refused instancing, here because b is not the master.
  EXPECT_EQ(b.client->InstantiateRoomObject("Bot", {}, kNoRotation), 0u);
  const ViewId bot = a.client->InstantiateRoomObject("Bot", {}, kNoRotation);
  // A view owned by the same player as the bot, for contrast: when a leaves, this one must go and
  // the bot must stay.
  const ViewId own = a.client->Instantiate("ZippoloPlayer", {}, kNoRotation);
  ASSERT_TRUE(rig.PumpUntil([&] { return b.client->Views().size() == 2; }));
  EXPECT_TRUE(b.client->IsRoomObject(bot));
  EXPECT_FALSE(b.client->IsMine(bot));
  EXPECT_TRUE(a.client->IsMine(bot));

  a.client->LeaveRoom(false);
  ASSERT_TRUE(rig.PumpUntil([&] { return b.client->IsMasterClient(); }));
  EXPECT_THAT(b.client->Views(), ElementsAre(bot));
  // The listener hears of the player's own view alone, so the room object was not destroyed and
  // built anew in between.
  EXPECT_THAT(b.listener.destroyed, ElementsAre(own));
  // Control of the room object moved with the master role.
  EXPECT_TRUE(b.client->IsMine(bot));

  TestPeer& c = rig.PeerJoiningRandom();
  ASSERT_TRUE(rig.PumpUntil([&] { return c.client->FindView(bot) != nullptr; }));
  EXPECT_THAT(c.client->Views(), ElementsAre(bot));
}

TEST(Views, DestroyIsForTheOwnerOrTheMasterOfARoomObject) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  const ViewId bot = a.client->InstantiateRoomObject("Bot", {}, kNoRotation);
  const ViewId mine = b.client->Instantiate("ZippoloPlayer", {}, kNoRotation);
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->Views().size() == 2 && b.client->Views().size() == 2; }));
  // Three refusals given at once by the client itself: a player may not destroy a room object, and
  // the master may not destroy another player's view, neither singly nor all together.
  EXPECT_FALSE(b.client->Destroy(bot));
  EXPECT_FALSE(a.client->Destroy(mine));
  EXPECT_FALSE(a.client->DestroyPlayerViews(2));
  ASSERT_TRUE(a.client->Destroy(bot));
  // The caller's own copy is gone at once; b has to be pumped before it follows.
  EXPECT_EQ(a.client->FindView(bot), nullptr);
  ASSERT_TRUE(rig.PumpUntil([&] { return b.client->FindView(bot) == nullptr; }));
  EXPECT_THAT(b.listener.destroyed, ElementsAre(bot));

  ASSERT_TRUE(b.client->DestroyPlayerViews(2));
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->Views().empty(); }));
  // Only b's view is listed, although a destroyed the bot earlier: the listener is not told of
  // what its own client destroyed.
  EXPECT_THAT(a.listener.destroyed, ElementsAre(mine));
  // A late joiner sees neither.
  TestPeer& c = rig.PeerJoiningRandom();
  EXPECT_TRUE(c.client->Views().empty());
  EXPECT_TRUE(c.listener.instantiated.empty());
}

TEST(Rpc, TargetGroupsReachTheRightPlayersAndAllRunsOnTheSenderAtOnce) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  TestPeer& c = rig.PeerJoiningRandom();
  const ViewId view = a.client->Instantiate("ZippoloPlayer", {}, kNoRotation);
  const std::vector<Value> args = {std::int32_t{7}};

  ASSERT_TRUE(a.client->SendRpc(view, "ToAll", RpcTarget::All, args));
  EXPECT_EQ(a.listener.CountRpcs("ToAll"), 1u);  // before any Service()
  ASSERT_TRUE(a.client->SendRpc(view, "ToOthers", RpcTarget::Others, args));
  ASSERT_TRUE(a.client->SendRpc(view, "ViaServer", RpcTarget::AllViaServer, args));
  EXPECT_EQ(a.listener.CountRpcs("ViaServer"), 0u);  // only once relayed
  // Player 3 is c, the third to join.
  ASSERT_TRUE(a.client->SendRpcToPlayer(view, "ToThree", 3, args));
  // Sent last and to everyone. When it has arrived, so have the calls before it, and the lists
  // compared below are complete.
  ASSERT_TRUE(a.client->SendRpc(view, "Marker", RpcTarget::AllViaServer, {}));
  ASSERT_TRUE(rig.PumpUntil([&] {
    return a.listener.CountRpcs("Marker") == 1 && b.listener.CountRpcs("Marker") == 1 &&
           c.listener.CountRpcs("Marker") == 1;
  }));
  // A line holds the view, the name, the sender and then the arguments. The sender sees neither
  // "ToOthers" nor "ToThree".
  EXPECT_THAT(a.listener.RpcLines(), ElementsAre("rpc 1001 ToAll from 1 7", "rpc 1001 ViaServer from 1 7",
                                                 "rpc 1001 Marker from 1"));
  EXPECT_THAT(b.listener.RpcLines(),
              ElementsAre("rpc 1001 ToAll from 1 7", "rpc 1001 ToOthers from 1 7",
                          "rpc 1001 ViaServer from 1 7", "rpc 1001 Marker from 1"));
  EXPECT_THAT(c.listener.RpcLines(),
              ElementsAre("rpc 1001 ToAll from 1 7", "rpc 1001 ToOthers from 1 7",
                          "rpc 1001 ViaServer from 1 7", "rpc 1001 ToThree from 1 7",
                          "rpc 1001 Marker from 1"));
}

TEST(Rpc, EveryArgumentTypeArrivesAsSent) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  const ViewId view = a.client->Instantiate("ZippoloPlayer", {}, kNoRotation);
  // The first value is the smallest 32-bit integer, written as a difference because 2147483648
  // does not fit in an int. The empty array and empty string check that a length of zero does not
  // shift the values after them.
  const std::vector<Value> args = {std::int32_t{-2147483647 - 1},
                                   3.25f,
                                   true,
                                   Vec3{1.0f, -2.5f, 1e-3f},
                                   Quat{0.0f, 0.0f, 0.7071068f, 0.7071068f},
                                   net::IntArray{1, -2, 300000},
                                   std::string("You scored 3 points!"),
                                   std::int32_t{2147483647},
                                   false,
                                   net::IntArray{},
                                   std::string(),
                                   5.0f,
                                   -0.0f,
                                   0.0f};
  ASSERT_TRUE(a.client->SendRpc(view, "RPCSendPositionUpdate", RpcTarget::Others, args));
  ASSERT_TRUE(rig.PumpUntil([&] { return !b.listener.rpcs.empty(); }));
  EXPECT_EQ(b.listener.rpcs[0].args, args);
  EXPECT_EQ(b.listener.rpcs[0].sender, 1u);
}

TEST(Rpc, ViaServerCallsOfSeveralSendersRunInOneOrderEverywhere) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  TestPeer& c = rig.PeerJoiningRandom();
  // A room object serves all three as the target; the calls below go out from players who do not
  // control it too.
  const ViewId view = a.client->InstantiateRoomObject("Bot", {}, kNoRotation);
  ASSERT_TRUE(rig.PumpUntil([&] { return b.client->FindView(view) && c.client->FindView(view); }));
  constexpr int kEach = 30;
  for (int i = 0; i < kEach; ++i) {
    for (TestPeer* sender : {&a, &b, &c}) {
      const std::vector<Value> args = {std::int32_t{i}};
      ASSERT_TRUE(sender->client->SendRpc(view, "RPCKillOtherPlayer", RpcTarget::AllViaServer, args));
    }
    // Service between rounds so that the calls of the three senders interleave.
    for (TestPeer* peer : {&a, &b, &c}) peer->client->Service();
  }
  ASSERT_TRUE(rig.PumpUntil([&] {
    // 30 rounds of 3 senders make 90 calls, and each player receives all of them, its own
    // included.
    return a.listener.rpcs.size() == 3 * kEach && b.listener.rpcs.size() == 3 * kEach &&
           c.listener.rpcs.size() == 3 * kEach;
  }));
  // The lines contain sender and round number, so equal lists mean the same order and not just the
  // same count.
  EXPECT_EQ(a.listener.RpcLines(), b.listener.RpcLines());
  EXPECT_EQ(a.listener.RpcLines(), c.listener.RpcLines());
  // The server's stamps follow the one order.
  for (std::size_t i = 1; i < a.listener.rpcs.size(); ++i) {
    // Neighbours may carry the same stamp, so equality is allowed.
    EXPECT_LE(a.listener.rpcs[i - 1].serverTimeSeconds, a.listener.rpcs[i].serverTimeSeconds);
  }
}

TEST(Rpc, ALateJoinerGetsInstancingsThenBufferedCallsInSendOrder) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  const ViewId player = a.client->Instantiate("ZippoloPlayer", {}, kNoRotation);
  const ViewId bot = a.client->InstantiateRoomObject("Bot", {}, kNoRotation);
  const ViewId gone = a.client->Instantiate("Pickup", {}, kNoRotation);
  ASSERT_TRUE(rig.PumpUntil([&] { return b.client->Views().size() == 3; }));
  // Calls of different senders are ordered by their arrival at the server,
  // so each waits until it reached the other player.
  const auto send = [&](TestPeer& p, ViewId v, const char* name, RpcTarget target, std::int32_t n,
                        bool replace = false) {
    TestPeer& other = &p == &a ? b : a;
    // Counted before sending, because the wait below is for one more call on the other player's
    // side. That call came through the server, so the next send, whoever makes it, is kept after
    // this one.
    const std::size_t before = other.listener.rpcs.size();
    const std::vector<Value> args = {n};
    ASSERT_TRUE(p.client->SendRpc(v, name, target, args, replace));
    ASSERT_TRUE(rig.PumpUntil([&] { return other.listener.rpcs.size() > before; }));
  };
  send(a, player, "ApplyPlayerID", RpcTarget::AllBuffered, 0);
  send(a, bot, "ApplyPlayerID", RpcTarget::AllBuffered, -1);
  send(b, player, "RPCSwitchGravity", RpcTarget::AllBuffered, 1);
  send(a, player, "RPCSendSpeedUpdate", RpcTarget::Others, 99);  // not buffered
  send(b, bot, "RPCKillPlayerTemporarily", RpcTarget::AllBufferedViaServer, 2);
  send(a, gone, "RPCSetSize", RpcTarget::OthersBuffered, 3);
  send(a, bot, "RPCSetPlayerLives", RpcTarget::OthersBuffered, 5, true);
  // The same name and view as an earlier call, but without the replace flag, so both the 1 and the
  // 4 are kept.
  send(b, player, "RPCSwitchGravity", RpcTarget::OthersBuffered, 4);
  // The new call takes its place at the end of the order, not the place of the one it replaces: it
  // comes after b's 4 in the list below.
  send(a, bot, "RPCSetPlayerLives", RpcTarget::OthersBuffered, 4, true);  // replaces the 5
  ASSERT_TRUE(rig.PumpUntil([&] { return b.listener.CountRpcs("RPCSetPlayerLives") == 2; }));
  ASSERT_TRUE(a.client->Destroy(gone));  // takes its buffered call along

  TestPeer& c = rig.PeerJoiningRandom();
  // Nine calls were sent. Less the unbuffered 99, the one on the destroyed pickup and the replaced
  // 5, six remain.
  ASSERT_TRUE(rig.PumpUntil([&] { return c.listener.rpcs.size() == 6; }));
  // Pump a little longer: nothing else may arrive.
  const std::string marker = "Marker";
  // A live call follows whatever was kept, so anything superfluous would stand before it in the
  // list.
  ASSERT_TRUE(a.client->SendRpc(player, marker, RpcTarget::Others, {}));
  ASSERT_TRUE(rig.PumpUntil([&] { return c.listener.CountRpcs(marker) == 1; }));
  EXPECT_THAT(c.listener.lines,
              ElementsAre("instantiate 1001 ZippoloPlayer", "instantiate 1002 Bot",
                          "rpc 1001 ApplyPlayerID from 1 0", "rpc 1002 ApplyPlayerID from 1 -1",
                          "rpc 1001 RPCSwitchGravity from 2 1",
                          "rpc 1002 RPCKillPlayerTemporarily from 2 2",
                          "rpc 1001 RPCSwitchGravity from 2 4",
                          "rpc 1002 RPCSetPlayerLives from 1 4", "rpc 1001 Marker from 1"));
  // Buffered calls keep the time they were first relayed at.
  for (const RecordedRpc& rpc : c.listener.rpcs) {
    EXPECT_LE(rpc.serverTimeSeconds, c.listener.rpcs.back().serverTimeSeconds);
  }
  // Strictly earlier: had the kept calls been stamped anew on delivery to c, this gap would not be
  // assured.
  EXPECT_LT(c.listener.rpcs[0].serverTimeSeconds, c.listener.rpcs.back().serverTimeSeconds);
}

TEST(Rpc, ALeavingPlayersBufferedCallsOnItsViewsGoWithThem) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  const ViewId bViews = b.client->Instantiate("ZippoloPlayer", {}, kNoRotation);
  const ViewId bot = a.client->InstantiateRoomObject("Bot", {}, kNoRotation);
  // Kept on b's own view, so it must disappear together with that view when b leaves.
  ASSERT_TRUE(b.client->SendRpc(bViews, "ApplyPlayerID", RpcTarget::AllBuffered, {}));
  ASSERT_TRUE(rig.PumpUntil([&] { return b.client->FindView(bot) != nullptr; }));
  ASSERT_TRUE(b.client->SendRpc(bot, "RPCKillPlayerTemporarily", RpcTarget::AllBufferedViaServer, {}));
  // A call via the server runs on its sender only after the relay, so by now the server has it and
  // b may leave without losing it.
  ASSERT_TRUE(rig.PumpUntil([&] { return b.listener.CountRpcs("RPCKillPlayerTemporarily") == 1; }));
  b.client->LeaveRoom(false);
  // Once a sees a single player, the server has dealt with the departure, and c joins a room
  // already cleared of b's view.
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->Players().size() == 1; }));
  TestPeer& c = rig.PeerJoiningRandom();
  ASSERT_TRUE(rig.PumpUntil([&] { return c.listener.rpcs.size() == 1; }));
  // The call b made on the room object stays: the object does.
  EXPECT_THAT(c.listener.lines, ElementsAre("instantiate 1001 Bot", "rpc 1001 RPCKillPlayerTemporarily from 2"));
}

TEST(StateStream, TheControllerWritesAndTheOthersReadInOrder) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  const ViewId bot = a.client->InstantiateRoomObject("Bot", {}, kNoRotation);
  const ViewId bPlayer = b.client->Instantiate("ZippoloPlayer", {}, kNoRotation);
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->Views().size() == 2 && b.client->Views().size() == 2; }));
  std::int32_t tick = 0;
  // Makes a writer for one client. All writers share the tick by reference, so it has to outlive
  // the streams, and one view's numbers rise with gaps while the other view takes the numbers
  // between.
  const auto writer = [&tick](TestPeer& p) {
    return [&tick, &p](ViewId view, std::vector<Value>& values) {
      // The x coordinate repeats the view's id, so a reader can check that values and view belong
      // together. The tick is at index 2.
      values = {Vec3{static_cast<float>(view), 0.0f, 0.0f}, Quat{}, ++tick};
      (void)p;
    };
  };
  a.listener.stateWriter = writer(a);
  b.listener.stateWriter = writer(b);
  a.client->SetSendRate(50);
  b.client->SetSendRate(50);
  for (TestPeer* p : {&a, &b}) {
    // Both clients turn on both streams, including the one they do not control. The checks below
    // show that control, not this switch, decides who writes.
    p->client->SetStateStream(bot, true);
    p->client->SetStateStream(bPlayer, true);
  }
  ASSERT_TRUE(rig.PumpUntil([&] { return a.listener.states.size() >= 5 && b.listener.states.size() >= 5; }));
  // Each side reads only the view the other controls.
  for (const RecordedState& s : a.listener.states) {
    EXPECT_EQ(s.viewId, bPlayer);
    EXPECT_EQ(s.sender, 2u);
  }
  for (const RecordedState& s : b.listener.states) {
    EXPECT_EQ(s.viewId, bot);
    EXPECT_EQ(s.values[0], Value(Vec3{static_cast<float>(bot), 0.0f, 0.0f}));
  }
  for (std::size_t i = 1; i < b.listener.states.size(); ++i) {
    EXPECT_LE(b.listener.states[i - 1].serverTimeSeconds, b.listener.states[i].serverTimeSeconds);
    // Strictly rising ticks rule out repeats and swaps; skipped numbers are fine.
    EXPECT_LT(std::get<std::int32_t>(b.listener.states[i - 1].values[2]),
              std::get<std::int32_t>(b.listener.states[i].values[2]));
  }
  // When the master role moves, so does the room object's stream.
  a.client->SetMasterClient(2);
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->MasterClientActor() == 2 && b.client->IsMasterClient(); }));
  // Until now a has read nothing of the bot, which it controlled itself. Looking only at what
  // arrives from here on shows that b has taken over the writing.
  const std::size_t before = a.listener.states.size();
  ASSERT_TRUE(rig.PumpUntil([&] {
    for (std::size_t i = before; i < a.listener.states.size(); ++i) {
      if (a.listener.states[i].viewId == bot) return true;
    }
    return false;
  }));
}

}  // namespace
}  // namespace nettest
