// Rooms as the online scene uses them: connect, join a random room or create
// one, capacity, actor numbers, the master client and leaving.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/net/NetTestRig.h"

namespace nettest {
namespace {

using net::DisconnectCause;
using net::JoinFailCause;
using ::testing::ElementsAre;

// A failed random join leaves the client connected, so it can go on to create a room. Numbers
// start at 1 with the creator, who is also the master.
TEST(RoomFlow, RandomJoinFailsUntilSomeoneCreatesThenFillsThatRoom) {
  NetTestRig rig;
  TestPeer& first = rig.AddPeer();
  ASSERT_TRUE(rig.Connect(first));
  ASSERT_TRUE(first.client->JoinRandomRoom());
  ASSERT_TRUE(rig.PumpUntil([&] { return !first.listener.joinRandomFailures.empty(); }));
  EXPECT_EQ(first.listener.joinRandomFailures[0], JoinFailCause::NoMatchingRoom);
  EXPECT_FALSE(first.client->InRoom());

  ASSERT_TRUE(first.client->CreateRoom(10));
  ASSERT_TRUE(rig.PumpUntil([&] { return first.client->InRoom(); }));
  EXPECT_EQ(first.client->LocalActorNumber(), 1u);
  EXPECT_TRUE(first.client->IsMasterClient());
  EXPECT_EQ(first.client->RoomCapacity(), 10u);
  EXPECT_EQ(first.client->RoomName().size(), 6u);

  TestPeer& second = rig.PeerJoiningRandom();
  EXPECT_EQ(second.client->RoomName(), first.client->RoomName());
  EXPECT_EQ(second.client->LocalActorNumber(), 2u);
  EXPECT_FALSE(second.client->IsMasterClient());
  EXPECT_EQ(second.client->MasterClientActor(), 1u);
  EXPECT_THAT(second.client->Players(), ElementsAre(1u, 2u));
  // Needs no wait of its own, as PeerJoiningRandom returns only after the first peer has seen the
  // newcomer.
  EXPECT_THAT(first.client->Players(), ElementsAre(1u, 2u));
  EXPECT_THAT(first.listener.entered, ElementsAre(2u));
}

TEST(RoomFlow, RoomsOnlyHoldClientsOfTheSameVersion) {
  NetTestRig rig;
  TestPeer& host = rig.PeerInNewRoom(10, "1.3");
  TestPeer& other = rig.AddPeer();
  ASSERT_TRUE(rig.Connect(other, "1.4"));
  other.client->JoinRandomRoom();
  ASSERT_TRUE(rig.PumpUntil([&] { return !other.listener.joinRandomFailures.empty(); }));
  EXPECT_EQ(other.listener.joinRandomFailures[0], JoinFailCause::NoMatchingRoom);
  // Even with the right name the answer is RoomNotFound and not a version error, so to this client
  // the room does not exist.
  ASSERT_TRUE(other.client->JoinRoom(host.client->RoomName()));
  ASSERT_TRUE(rig.PumpUntil([&] { return !other.listener.joinFailures.empty(); }));
  EXPECT_EQ(other.listener.joinFailures[0], JoinFailCause::RoomNotFound);
}

// Host and one guest fill the capacity of 2. A random join then finds no match, while a join by
// name learns that the room exists but is full.
TEST(RoomFlow, AFullRoomTurnsAwayRandomAndNamedJoins) {
  NetTestRig rig;
  TestPeer& host = rig.PeerInNewRoom(2);
  rig.PeerJoiningRandom();
  TestPeer& third = rig.AddPeer();
  ASSERT_TRUE(rig.Connect(third));
  third.client->JoinRandomRoom();
  ASSERT_TRUE(rig.PumpUntil([&] { return !third.listener.joinRandomFailures.empty(); }));
  EXPECT_EQ(third.listener.joinRandomFailures[0], JoinFailCause::NoMatchingRoom);
  third.client->JoinRoom(host.client->RoomName());
  ASSERT_TRUE(rig.PumpUntil([&] { return !third.listener.joinFailures.empty(); }));
  EXPECT_EQ(third.listener.joinFailures[0], JoinFailCause::RoomFull);
  // As long as a real room name, which the first test expects to have six characters.
  third.client->JoinRoom("NOSUCH");
  // The list still holds the RoomFull failure at index 0, so the new one is awaited as the second
  // entry.
  ASSERT_TRUE(rig.PumpUntil([&] { return third.listener.joinFailures.size() == 2; }));
  EXPECT_EQ(third.listener.joinFailures[1], JoinFailCause::RoomNotFound);
}

TEST(RoomFlow, CreateRefusesACapacityAboveTheServersLimit) {
  NetTestRig rig;
  TestPeer& peer = rig.AddPeer();
  ASSERT_TRUE(rig.Connect(peer));
  // The refusal comes through the listener and leaves the client able to ask again, which the next
  // request relies on.
  peer.client->CreateRoom(17);
  ASSERT_TRUE(rig.PumpUntil([&] { return !peer.listener.createFailures.empty(); }));
  EXPECT_EQ(peer.listener.createFailures[0], JoinFailCause::InvalidRequest);
  peer.client->CreateRoom(0);  // the server's default
  ASSERT_TRUE(rig.PumpUntil([&] { return peer.client->InRoom(); }));
  EXPECT_EQ(peer.client->RoomCapacity(), 10u);
}

// The first three peers get 1, 2 and 3. The second leaves keeping its place, and the fourth still
// gets a new number.
TEST(RoomFlow, ActorNumbersCountOnAndAreNeverReused) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  rig.PeerJoiningRandom();
  b.client->LeaveRoom(true);
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->Players().size() == 2; }));
  TestPeer& d = rig.PeerJoiningRandom();
  EXPECT_EQ(d.client->LocalActorNumber(), 4u);
  // Number 2 is missing because Players lists the active ones only.
  EXPECT_THAT(d.client->Players(), ElementsAre(1u, 3u, 4u));
}

// Actor 3 is made master first so that the rule shows: with 1, 2 and 4 remaining, the lowest is
// not the next in join order.
TEST(RoomFlow, WhenTheMasterLeavesTheLowestRemainingNumberTakesOver) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  rig.PeerJoiningRandom();
  TestPeer& c = rig.PeerJoiningRandom();
  TestPeer& d = rig.PeerJoiningRandom();
  c.client->SetMasterClient(3);
  // Both observers must have seen the first switch before the master leaves, as the lists checked
  // below start with it.
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->MasterClientActor() == 3 && d.client->MasterClientActor() == 3; }));
  c.client->LeaveRoom(false);
  // Player 1, not 4, the one after the master in join order.
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->IsMasterClient() && d.client->MasterClientActor() == 1; }));
  EXPECT_THAT(d.listener.masterSwitches, ElementsAre(3u, 1u));
  EXPECT_THAT(d.listener.left, ElementsAre(3u));
  // The player leaves before the master changes.
  EXPECT_EQ(d.listener.lines.back(), "master 1");
  EXPECT_EQ(d.listener.lines[d.listener.lines.size() - 2], "left 3");
  // A request naming the master as it is changes nothing.
  a.client->SetMasterClient(1);
  // Also serves as a marker: had the request before it caused a switch, a second 1 would stand
  // before this 4 in the list below.
  a.client->SetMasterClient(4);
  ASSERT_TRUE(rig.PumpUntil([&] { return a.client->MasterClientActor() == 4; }));
  EXPECT_THAT(a.listener.masterSwitches, ElementsAre(3u, 1u, 4u));
}

// The request comes from player 3, who is neither the master nor the one named. All three, the
// sender included, hear of the switch exactly once.
TEST(RoomFlow, AnyPlayerMayNameANewMasterAndEveryoneLearnsIt) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom();
  TestPeer& b = rig.PeerJoiningRandom();
  TestPeer& c = rig.PeerJoiningRandom();
  ASSERT_TRUE(c.client->SetMasterClient(2));
  ASSERT_TRUE(rig.PumpUntil([&] {
    return a.client->MasterClientActor() == 2 && b.client->IsMasterClient() &&
           c.client->MasterClientActor() == 2;
  }));
  EXPECT_THAT(a.listener.masterSwitches, ElementsAre(2u));
  EXPECT_THAT(b.listener.masterSwitches, ElementsAre(2u));
  EXPECT_THAT(c.listener.masterSwitches, ElementsAre(2u));
  // Refused on the spot by the return value, with nothing to wait for.
  EXPECT_FALSE(a.client->SetMasterClient(9));  // not in the room
}

// Rooms whose dropped players leave at once, as the online match makes them
// when it wants no rejoining.
const net::RoomOptions kNoRejoin{0.0};

// With a time-to-live of 0 the dropped player is reported as left without an inactive phase.
TEST(RoomFlow, DisconnectReportsClientRequestAndTheRoomSeesThePlayerLeave) {
  NetTestRig rig;
  TestPeer& a = rig.PeerInNewRoom(10, "1.3", kNoRejoin);
  TestPeer& b = rig.PeerJoiningRandom();
  b.client->Disconnect();
  // Holds before any pumping: Disconnect takes the client out of the room at once, while its
  // notification arrives only through the wait below.
  EXPECT_FALSE(b.client->InRoom());
  ASSERT_TRUE(rig.PumpUntil([&] { return !b.listener.disconnects.empty() && !a.listener.left.empty(); }));
  EXPECT_EQ(b.listener.disconnects[0], DisconnectCause::ClientRequest);
  EXPECT_THAT(a.listener.left, ElementsAre(2u));
  EXPECT_FALSE(b.client->IsConnected());
  // The client can come back.
  ASSERT_TRUE(rig.Connect(b));
  b.client->JoinRandomRoom();
  ASSERT_TRUE(rig.PumpUntil([&] { return b.client->InRoom(); }));
  // The room lives on through the first player, and the returning client is a newcomer to it, so
  // it gets 3 and not its old 2.
  EXPECT_EQ(b.client->LocalActorNumber(), 3u);
}

TEST(RoomFlow, ASilentClientTimesOutAndLeavesItsRoom) {
  server::ServerSettings settings = NetTestRig::QuietSettings();
  // Well above the 0.1 second ping interval of the rig's clients, so the peer that is still
  // serviced stays connected while the paused one runs out.
  settings.clientTimeoutSeconds = 0.6;
  NetTestRig rig(settings);
  TestPeer& a = rig.PeerInNewRoom(10, "1.3", kNoRejoin);
  TestPeer& b = rig.PeerJoiningRandom();
  a.paused = true;
  // The role passes to b only when the server has dropped the silent master, so this wait covers
  // the whole timeout.
  ASSERT_TRUE(rig.PumpUntil([&] { return b.client->IsMasterClient(); }));
  EXPECT_THAT(b.listener.left, ElementsAre(1u));
  // The paused client has to be serviced again to find out that it was dropped.
  a.paused = false;
  ASSERT_TRUE(rig.PumpUntil([&] { return !a.listener.disconnects.empty(); }));
  EXPECT_FALSE(a.client->InRoom());
  EXPECT_EQ(rig.Service().Stats().players, 1u);
}

TEST(RoomFlow, ConnectingToNothingFailsWithACause) {
  NetTestRig rig;
  net::ClientSettings settings = NetTestRig::FastClientSettings();
  // Shortened from the rig's 10 seconds so that the silent attempt ends soon.
  settings.connectTimeoutSeconds = 0.5;
  TestPeer& peer = rig.AddPeer(settings);
  // Nothing listens on the discard port, so the attempt meets silence.
  ASSERT_TRUE(peer.client->Connect("127.0.0.1", 9, "1.3"));
  ASSERT_TRUE(rig.PumpUntil([&] { return !peer.listener.connectionFailures.empty(); }));
  EXPECT_EQ(peer.listener.connectionFailures[0], DisconnectCause::ConnectTimeout);
  // Connect returns true here too, as the name is looked up later. The .invalid domain is reserved
  // and never resolves.
  ASSERT_TRUE(peer.client->Connect("no.such.host.invalid", 7777, "1.3"));
  ASSERT_TRUE(rig.PumpUntil([&] { return peer.listener.connectionFailures.size() == 2; }));
  EXPECT_EQ(peer.listener.connectionFailures[1], DisconnectCause::AddressInvalid);
  // A version string with a line break is rejected by the call itself, so no third failure is
  // awaited.
  EXPECT_FALSE(peer.client->Connect("127.0.0.1", rig.Port(), "bad\nversion"));
}

TEST(RoomFlow, StoppingTheServerTellsClientsItShutDown) {
  auto rig = std::make_unique<NetTestRig>();
  TestPeer& a = rig->PeerInNewRoom();
  // The rig's destructor stops the node once more, so Stop has to put up with a repeated call.
  rig->Service().Stop();
  ASSERT_TRUE(rig->PumpUntil([&] { return !a.listener.disconnects.empty(); }));
  EXPECT_EQ(a.listener.disconnects[0], DisconnectCause::ServerShutdown);
}

}  // namespace
}  // namespace nettest
