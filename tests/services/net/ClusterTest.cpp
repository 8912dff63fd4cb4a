// Three nodes on one Redis directory, as players meet them: joins spread
// over the nodes and fill rooms without ever passing their capacity, the
// client follows redirects by itself and the game hears one joined-room
// notification for each join.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>

#include "server/RedisProcess.h"
#include "services/net/NetTestRig.h"

namespace nettest {
namespace {

using net::JoinFailCause;
using ::testing::ElementsAre;

class Cluster : public ::testing::Test {
 protected:
  void SetUp() override {
    GRAVITAG_SKIP_WITHOUT_REDIS();
    ASSERT_TRUE(redis.Start());
    rig = std::make_unique<NetTestRig>(NetTestRig::ClusterSettings(redis.Port()));
    for (int i = 1; i < kNodes; ++i) rig->AddNode(NetTestRig::ClusterSettings(redis.Port()));
    ASSERT_TRUE(rig->PumpUntil([&] { return NodesInDirectory() == kNodes; }));
  }

  std::size_t NodesInDirectory() { return redis.List({"ZRANGE", "gravitag:nodes", "0", "-1"}).size(); }

  TestPeer& ConnectedTo(std::size_t node, const std::string& appVersion = "1.3") {
    TestPeer& peer = rig->AddPeer();
    if (!rig->Connect(peer, appVersion, node)) throw std::runtime_error("peer did not connect");
    return peer;
  }

  // Where the directory says a room lives.
  std::size_t NodeOf(const std::string& roomName) {
    const auto reply = redis.Command({"HGET", "gravitag:room:" + roomName, "node"});
    for (std::size_t i = 0; i < rig->NodeCount(); ++i) {
      if (reply && reply->text == rig->Service(i).NodeId()) return i;
    }
    return rig->NodeCount();
  }

  TestPeer& CreatorOnItsNode(std::size_t node, std::uint32_t capacity) {
    TestPeer& peer = ConnectedTo(node);
    peer.client->CreateRoom(capacity);
    if (!rig->PumpUntil([&] { return peer.client->InRoom(); })) throw std::runtime_error("no room");
    return peer;
  }

  static constexpr int kNodes = 3;
  RedisProcess redis;
  std::unique_ptr<NetTestRig> rig;
};

TEST_F(Cluster, RandomJoinsTakeTheirOwnNodesRoomFirstThenTheOldestElsewhere) {
  // Each node is as loaded as the others when its creator comes, so each
  // room is made where it was asked for.
  std::vector<std::string> rooms;
  for (std::size_t node = 0; node < kNodes; ++node) {
    TestPeer& creator = CreatorOnItsNode(node, 3);
    EXPECT_EQ(creator.client->RedirectsFollowed(), 0u);
    rooms.push_back(creator.client->RoomName());
    EXPECT_EQ(NodeOf(rooms.back()), node);
  }
  std::vector<std::string> joinedRooms;
  std::vector<TestPeer*> joiners;
  for (int i = 0; i < 6; ++i) {
    TestPeer& joiner = ConnectedTo(2);
    ASSERT_TRUE(joiner.client->JoinRandomRoom());
    ASSERT_TRUE(rig->PumpUntil([&] { return joiner.client->InRoom(); }));
    joinedRooms.push_back(joiner.client->RoomName());
    joiners.push_back(&joiner);
  }
  EXPECT_THAT(joinedRooms, ElementsAre(rooms[2], rooms[2], rooms[0], rooms[0], rooms[1], rooms[1]));
  for (std::size_t i = 0; i < joiners.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(joiners[i]->listener.joined, 1);
    EXPECT_EQ(joiners[i]->client->RedirectsFollowed(), i < 2 ? 0u : 1u);
    EXPECT_EQ(joiners[i]->client->LocalActorNumber(), i % 2 == 0 ? 2u : 3u);
    EXPECT_TRUE(joiners[i]->listener.disconnects.empty());
  }
  for (std::size_t node = 0; node < kNodes; ++node) EXPECT_EQ(rig->Service(node).Stats().players, 3u);
  // Every place is taken now.
  TestPeer& late = ConnectedTo(1);
  late.client->JoinRandomRoom();
  ASSERT_TRUE(rig->PumpUntil([&] { return !late.listener.joinRandomFailures.empty(); }));
  EXPECT_THAT(late.listener.joinRandomFailures, ElementsAre(JoinFailCause::NoMatchingRoom));
  EXPECT_TRUE(late.client->IsConnected());
}

TEST_F(Cluster, ANewRoomLandsOnTheLeastLoadedNode) {
  TestPeer& busy = CreatorOnItsNode(0, 10);
  for (int i = 0; i < 3; ++i) {
    TestPeer& joiner = ConnectedTo(0);
    joiner.client->JoinRoom(busy.client->RoomName());
    ASSERT_TRUE(rig->PumpUntil([&] { return joiner.client->InRoom(); }));
  }
  CreatorOnItsNode(1, 10);
  // The heartbeats report the loads: four players, one, none.
  const std::string idle = rig->Service(2).NodeId();
  ASSERT_TRUE(rig->PumpUntil([&] {
    const auto load = redis.Command({"ZSCORE", "gravitag:nodes", rig->Service(0).NodeId()});
    return load && load->text == "4";
  }));
  TestPeer& creator = ConnectedTo(0);
  ASSERT_TRUE(creator.client->CreateRoom(6));
  ASSERT_TRUE(rig->PumpUntil([&] { return creator.client->InRoom(); }));
  EXPECT_EQ(NodeOf(creator.client->RoomName()), 2u);
  EXPECT_EQ(rig->Service(2).Stats().rooms, 1u);
  EXPECT_EQ(creator.client->RedirectsFollowed(), 1u);
  EXPECT_TRUE(creator.client->IsMasterClient());
  EXPECT_EQ(creator.client->RoomCapacity(), 6u);
  EXPECT_EQ(creator.listener.joined, 1);
  EXPECT_EQ(creator.listener.connected, 1);  // the move to node 2 was not a new connection for the game
  // The node it came from let it go.
  ASSERT_TRUE(rig->PumpUntil([&] { return rig->Service(0).Stats().clients == 4; }));
}

TEST_F(Cluster, JoinByNameFindsTheRoomsNode) {
  TestPeer& host = CreatorOnItsNode(1, 2);
  const std::string name = host.client->RoomName();
  TestPeer& guest = ConnectedTo(0);
  ASSERT_TRUE(guest.client->JoinRoom(name));
  ASSERT_TRUE(rig->PumpUntil([&] { return guest.client->InRoom() && host.client->Players().size() == 2; }));
  EXPECT_EQ(guest.client->RoomName(), name);
  EXPECT_EQ(guest.client->LocalActorNumber(), 2u);
  EXPECT_THAT(host.listener.entered, ElementsAre(2u));
  // Calls go through the room's node as in any room.
  const ViewId view = host.client->Instantiate("ZippoloPlayer", {}, {});
  ASSERT_TRUE(host.client->SendRpc(view, "RPCSwitchGravity", net::RpcTarget::Others, {}));
  ASSERT_TRUE(rig->PumpUntil([&] { return guest.listener.CountRpcs("RPCSwitchGravity") == 1; }));

  struct Case {
    const char* what;
    std::string room;
    std::string appVersion;
    JoinFailCause cause;
  };
  const std::vector<Case> cases = {
      {"a full room on another node", name, "1.3", JoinFailCause::RoomFull},
      {"a room of another version", name, "1.4", JoinFailCause::RoomNotFound},
      {"no such room anywhere", "NOSUCH", "1.3", JoinFailCause::RoomNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestPeer& late = ConnectedTo(2, c.appVersion);
    ASSERT_TRUE(late.client->JoinRoom(c.room));
    ASSERT_TRUE(rig->PumpUntil([&] { return !late.listener.joinFailures.empty(); }));
    EXPECT_THAT(late.listener.joinFailures, ElementsAre(c.cause));
    EXPECT_EQ(late.client->RedirectsFollowed(), 0u);
  }
}

// Twenty rooms of ten over three nodes, then two hundred joins at once from
// all nodes: the directory hands out each of the 180 free places once.
TEST_F(Cluster, TwoHundredJoinsAtOnceFillEveryPlaceAndNoMore) {
  constexpr int kRooms = 20;
  constexpr int kJoiners = 200;
  for (int i = 0; i < kRooms; ++i) CreatorOnItsNode(static_cast<std::size_t>(i % kNodes), 10);
  std::vector<TestPeer*> joiners;
  for (int i = 0; i < kJoiners; ++i) {
    TestPeer& joiner = rig->AddPeer();
    ASSERT_TRUE(joiner.client->Connect("127.0.0.1", rig->Port(static_cast<std::size_t>(i % kNodes)), "1.3"));
    joiners.push_back(&joiner);
  }
  ASSERT_TRUE(rig->PumpUntil([&] {
    return std::all_of(joiners.begin(), joiners.end(), [](TestPeer* p) { return p->client->IsConnected(); });
  }));
  for (TestPeer* joiner : joiners) ASSERT_TRUE(joiner->client->JoinRandomRoom());
  const auto answered = [](TestPeer* p) { return p->listener.joined + p->listener.joinRandomFailures.size(); };
  ASSERT_TRUE(rig->PumpUntil(
      [&] { return std::all_of(joiners.begin(), joiners.end(), [&](TestPeer* p) { return answered(p) > 0; }); },
      60.0));

  std::map<std::string, int> playersByRoom;
  int failures = 0;
  for (TestPeer* joiner : joiners) {
    EXPECT_EQ(answered(joiner), 1u);
    if (joiner->client->InRoom()) {
      ++playersByRoom[joiner->client->RoomName()];
    } else {
      EXPECT_THAT(joiner->listener.joinRandomFailures, ElementsAre(JoinFailCause::NoMatchingRoom));
      ++failures;
    }
  }
  EXPECT_EQ(failures, kJoiners - kRooms * 9);
  EXPECT_EQ(playersByRoom.size(), static_cast<std::size_t>(kRooms));
  for (const auto& [room, joined] : playersByRoom) EXPECT_EQ(joined, 9) << room;
  std::uint64_t players = 0;
  std::uint64_t redirects = 0;
  for (std::size_t node = 0; node < kNodes; ++node) {
    const server::StatsSnapshot stats = rig->Service(node).Stats();
    EXPECT_GT(stats.rooms, 0u) << "node " << node;
    EXPECT_EQ(stats.players, stats.rooms * 10) << "node " << node;
    players += stats.players;
    redirects += stats.redirects;
  }
  EXPECT_EQ(players, static_cast<std::uint64_t>(kRooms * 10));
  EXPECT_GT(redirects, 0u);
  // Every member of every room sees the room full, never more.
  ASSERT_TRUE(rig->PumpUntil([&] {
    return std::all_of(rig->Peers().begin(), rig->Peers().end(), [](const auto& p) {
      return !p->client->InRoom() || p->client->Players().size() == 10;
    });
  }));
}

}  // namespace
}  // namespace nettest
