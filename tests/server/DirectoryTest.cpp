// The room directory in Redis as the nodes keep it: a node that dies
// vanishes within its expiry, a Redis that goes away leaves each node
// serving its own rooms until it is back, and a ticket is good for one try
// at one node.

#include "server/Directory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <chrono>

#include "server/RawPeer.h"
#include "server/RedisProcess.h"
#include "services/net/NetTestRig.h"

namespace nettest {
namespace {

namespace proto = net::protocol;
using net::JoinFailCause;
using ::testing::ElementsAre;
using SteadyClock = std::chrono::steady_clock;

double SecondsSince(SteadyClock::time_point start) {
  return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

class Directory : public ::testing::Test {
 protected:
  // On a machine without Redis the macro returns from here, so Start is not tried and the test
  // body does not run.
  void SetUp() override {
    GRAVITAG_SKIP_WITHOUT_REDIS();
    ASSERT_TRUE(redis.Start());
  }

  // The rig's constructor brings the first node, so the loop adds only count - 1 more. Returning
  // only once Redis lists them all lets a test rely on every node being registered.
  void StartNodes(int count, server::ServerSettings settings) {
    rig = std::make_unique<NetTestRig>(settings);
    for (int i = 1; i < count; ++i) rig->AddNode(settings);
    ASSERT_TRUE(rig->PumpUntil([&] { return Nodes().size() == static_cast<std::size_t>(count); }));
  }

  std::vector<std::string> Nodes() { return redis.List({"ZRANGE", "gravitag:nodes", "0", "-1"}); }
  bool Exists(const std::string& key) {
    const auto reply = redis.Command({"EXISTS", key});
    return reply && reply->integer == 1;
  }

  // Throws where a test would use ASSERT_TRUE, because the fatal assertions return void and cannot
  // be used in a function that returns a reference. The throw ends the test as failed.
  TestPeer& ConnectedTo(std::size_t node, const std::string& appVersion = "1.3") {
    TestPeer& peer = rig->AddPeer();
    if (!rig->Connect(peer, appVersion, node)) throw std::runtime_error("peer did not connect");
    return peer;
  }

  RawPeer& GreetedRaw(std::size_t node, const std::string& appVersion = "1.3") {
    // Held by pointer, so the reference that the pump and the caller keep stays valid when the
    // vector grows.
    RawPeer& raw = *raws.emplace_back(std::make_unique<RawPeer>());
    // The pump must be added before the wait below: ENet's handshake advances only while Service()
    // runs.
    rig->AddPump([&raw] { raw.Service(); });
    if (!raw.Connect(rig->Port(node)) || !rig->PumpUntil([&] { return raw.connected; })) {
      throw std::runtime_error("raw peer did not connect");
    }
    proto::Encode(raw.Writer(), proto::op::Hello{proto::kProtocolVersion, appVersion});
    raw.SendWriter();
    if (!rig->PumpUntil([&] { return raw.Count<proto::ev::Welcome>() == 1; })) throw std::runtime_error("no welcome");
    return raw;
  }

  // Members are destroyed in reverse order, so the raw peers and then the rig are gone before
  // Redis is stopped.
  RedisProcess redis;
  std::unique_ptr<NetTestRig> rig;
  std::vector<std::unique_ptr<RawPeer>> raws;
};

// The node to die is a process of its own, so that SIGKILL ends it without any clean-up and only
// the expiry in Redis can remove its entries. The test first shows that players do reach its room
// through the other node, then that they no longer do.
TEST_F(Directory, AKilledNodeVanishesWithinItsExpiryAndItsRoomsWithIt) {
  StartNodes(1, NetTestRig::ClusterSettings(redis.Port()));
  // ENet runs over UDP, hence a datagram port.
  const std::uint16_t port = FreeLoopbackPort(SOCK_DGRAM);
  const std::string address = "127.0.0.1:" + std::to_string(port);
  ChildProcess node;
  ASSERT_TRUE(node.Start({GRAVITAG_SERVER_PROGRAM, "--listen", address, "--public-address", address,
                          "--redis", "127.0.0.1:" + std::to_string(redis.Port()), "--node-expiry", "1",
                          "--heartbeat-interval", "0.2", "--stats-interval", "0", "--log-level", "error"}));
  ASSERT_TRUE(rig->PumpUntil([&] { return Nodes().size() == 2; }));
  std::string killedId;
  // The child's id is not known beforehand; of the two listed it is the one that is not the rig's
  // own node.
  for (const std::string& id : Nodes()) {
    if (id != rig->Service().NodeId()) killedId = id;
  }

  // A room on the node that is about to die, which the other node sends a
  // player to.
  TestPeer& host = rig->AddPeer();
  // Connects by port rather than through ConnectedTo, which reaches only the nodes inside the rig.
  ASSERT_TRUE(host.client->Connect("127.0.0.1", port, "1.3"));
  ASSERT_TRUE(rig->PumpUntil([&] { return host.client->IsConnected(); }));
  host.client->CreateRoom(10);
  ASSERT_TRUE(rig->PumpUntil([&] { return host.client->InRoom(); }));
  const std::string room = host.client->RoomName();
  EXPECT_EQ(redis.Command({"HGET", "gravitag:room:" + room, "node"})->text, killedId);
  TestPeer& guest = ConnectedTo(0);
  // The guest asks node 0, yet the room is on the child, so getting in proves that the directory
  // entry was in use before the kill.
  guest.client->JoinRoom(room);
  ASSERT_TRUE(rig->PumpUntil([&] { return guest.client->InRoom(); }));

  node.Kill();
  const auto killedAt = SteadyClock::now();
  ASSERT_TRUE(rig->PumpUntil([&] {
    return !Exists("gravitag:node:" + killedId) && !Exists("gravitag:room:" + room);
  }));
  // Renewed to a second's life every 0.2 s, the entries go within a second of the kill.
  EXPECT_LE(SecondsSince(killedAt), 1.2);
  // The live node takes the dead one off the list with its next heartbeat.
  ASSERT_TRUE(rig->PumpUntil([&] { return Nodes().size() == 1; }));
  // Members of a Redis sorted set have no expiry of their own, so the id outlasts the node's key
  // until a live node removes it. The bound allows 0.3 s more than the one above for that.
  EXPECT_LE(SecondsSince(killedAt), 1.5);

  // Nobody is sent to the dead node any more, by name or at random.
  TestPeer& late = ConnectedTo(0);
  late.client->JoinRoom(room);
  ASSERT_TRUE(rig->PumpUntil([&] { return !late.listener.joinFailures.empty(); }));
  EXPECT_THAT(late.listener.joinFailures, ElementsAre(JoinFailCause::RoomNotFound));
  late.client->JoinRandomRoom();
  ASSERT_TRUE(rig->PumpUntil([&] { return !late.listener.joinRandomFailures.empty(); }));
  EXPECT_THAT(late.listener.joinRandomFailures, ElementsAre(JoinFailCause::NoMatchingRoom));
  EXPECT_THAT(Nodes(), ElementsAre(rig->Service().NodeId()));
}

// Takes Redis away while both nodes run, changes rooms on each of them meanwhile, and checks that
// the restarted Redis learns the changed state rather than the one from before.
TEST_F(Directory, WithoutRedisEachNodeServesItsOwnRoomsAndRegistersAgainWhenItIsBack) {
  LogCapture logs[2];
  // StartNodes would give both nodes the same settings; here each needs its own log sink, so that
  // the lines can be counted per node.
  for (int i = 0; i < 2; ++i) {
    server::ServerSettings settings = NetTestRig::ClusterSettings(redis.Port());
    settings.logLevel = server::LogLevel::Info;
    settings.logSink = logs[i].Sink();
    if (i == 0) {
      rig = std::make_unique<NetTestRig>(settings);
    } else {
      rig->AddNode(settings);
    }
  }
  ASSERT_TRUE(rig->PumpUntil([&] { return Nodes().size() == 2; }));
  TestPeer& host = ConnectedTo(0);
  host.client->CreateRoom(10);
  ASSERT_TRUE(rig->PumpUntil([&] { return host.client->InRoom(); }));
  const std::string room = host.client->RoomName();

  redis.Stop();
  const auto stoppedAt = SteadyClock::now();
  // Both nodes must have noticed the loss before the joins below, or these might not test the
  // behaviour without Redis.
  ASSERT_TRUE(rig->PumpUntil([&] {
    return !logs[0].Lines("unreachable").empty() && !logs[1].Lines("unreachable").empty();
  }));
  // Node 0 still fills its own room, node 1 makes rooms of its own.
  TestPeer& local = ConnectedTo(0);
  local.client->JoinRandomRoom();
  ASSERT_TRUE(rig->PumpUntil([&] { return local.client->InRoom(); }));
  EXPECT_EQ(local.client->RoomName(), room);
  TestPeer& away = ConnectedTo(1);
  // Node 1 cannot look up a room on node 0 now, so a room that still exists is reported as not
  // found.
  away.client->JoinRoom(room);
  ASSERT_TRUE(rig->PumpUntil([&] { return !away.listener.joinFailures.empty(); }));
  EXPECT_THAT(away.listener.joinFailures, ElementsAre(JoinFailCause::RoomNotFound));
  away.client->CreateRoom(10);
  ASSERT_TRUE(rig->PumpUntil([&] { return away.client->InRoom(); }));
  const std::string awayRoom = away.client->RoomName();

  // Away for a while: one error line per half-second interval at most.
  const auto waitUntil = stoppedAt + std::chrono::milliseconds(1600);
  ASSERT_TRUE(rig->PumpUntil([&] { return SteadyClock::now() >= waitUntil; }));
  // Redis comes back on its old port, where the nodes look for it, and empty, since it saves
  // nothing to disk. Whatever the checks below find was written again by the nodes.
  ASSERT_TRUE(redis.Start());
  const double awaySeconds = SecondsSince(stoppedAt);
  for (LogCapture& log : logs) {
    EXPECT_GE(log.Lines("unreachable").size(), 2u);
    // The added 1.0 is for the line logged at the start of the first interval. Away for 1.7 s, a
    // node may log 1.7 / 0.5 + 1 = 4.4, so at most 4 lines.
    EXPECT_LE(static_cast<double>(log.Lines("unreachable").size()), awaySeconds / 0.5 + 1.0);
  }

  // Both register again with their rooms as they are now.
  ASSERT_TRUE(rig->PumpUntil([&] {
    // The 2 players are host and local, who joined during the outage, and awayRoom was made during
    // it, so neither value could come from before the stop.
    const auto players = redis.Command({"HGET", "gravitag:room:" + room, "players"});
    return Nodes().size() == 2 && players && players->text == "2" && Exists("gravitag:room:" + awayRoom);
  }));
  ASSERT_TRUE(rig->PumpUntil([&] { return logs[0].Lines("is back").size() + logs[1].Lines("is back").size() == 2; }));
  // The sum alone would also accept two lines from one node and none from the other.
  for (LogCapture& log : logs) EXPECT_EQ(log.Lines("is back").size(), 1u);
  TestPeer& guest = ConnectedTo(1);
  guest.client->JoinRoom(room);
  ASSERT_TRUE(rig->PumpUntil([&] { return guest.client->InRoom() && host.client->Players().size() == 3; }));
  // The guest asked node 1 for a room on node 0, which takes exactly one redirect.
  EXPECT_EQ(guest.client->RedirectsFollowed(), 1u);
}

TEST_F(Directory, ATicketIsGoodForOneTryAtItsOwnNodeRoomAndVersion) {
  server::ServerSettings settings = NetTestRig::ClusterSettings(redis.Port());
  // Short, so that the expiry can be waited out below.
  settings.ticketExpirySeconds = 0.5;
  StartNodes(2, settings);
  // Both rooms are on node 1, so that the asker at node 0 is answered with a redirect and a ticket
  // instead of being let in.
  TestPeer& host = ConnectedTo(1);
  host.client->CreateRoom(10);
  ASSERT_TRUE(rig->PumpUntil([&] { return host.client->InRoom(); }));
  const std::string room = host.client->RoomName();
  TestPeer& other = ConnectedTo(1);
  other.client->CreateRoom(10);
  ASSERT_TRUE(rig->PumpUntil([&] { return other.client->InRoom(); }));

  RawPeer& asker = GreetedRaw(0);
  const auto ticketFor = [&](const std::string& name) {
    // Events pile up in the peer, so only a count above the earlier one shows that this request
    // was answered. The wait in tryTicket works the same way.
    const std::size_t before = asker.Count<proto::ev::Redirect>();
    proto::Encode(asker.Writer(), proto::op::JoinRoom{name});
    asker.SendWriter();
    if (!rig->PumpUntil([&] { return asker.Count<proto::ev::Redirect>() > before; })) throw std::runtime_error("no redirect");
    const proto::ev::Redirect redirect = *asker.Last<proto::ev::Redirect>();
    EXPECT_EQ(redirect.address, "127.0.0.1:" + std::to_string(rig->Port(1)));
    EXPECT_EQ(redirect.roomName, name);
    return redirect.ticket;
  };
  const auto tryTicket = [&](RawPeer& raw, const std::string& name, const proto::Token& ticket) {
    const std::size_t joined = raw.Count<proto::ev::JoinedRoom>();
    const std::size_t failed = raw.Count<proto::ev::JoinFailed>();
    proto::Encode(raw.Writer(), proto::op::JoinWithTicket{name, ticket});
    raw.SendWriter();
    if (!rig->PumpUntil([&] { return raw.Count<proto::ev::JoinedRoom>() > joined || raw.Count<proto::ev::JoinFailed>() > failed; })) {
      throw std::runtime_error("no answer");
    }
    // A default JoinFailCause stands for success here, which is what the good ticket is compared
    // with further down.
    if (raw.Count<proto::ev::JoinedRoom>() > joined) return JoinFailCause{};
    EXPECT_EQ(raw.Last<proto::ev::JoinFailed>()->operation, proto::JoinOperation::Ticket);
    return raw.Last<proto::ev::JoinFailed>()->cause;
  };

  RawPeer& comer = GreetedRaw(1);
  proto::Token forged = ticketFor(room);
  // Flipping one bit gives a token that differs from the issued one in a single place.
  forged[0] ^= 0x80;
  struct Case {
    const char* what;
    RawPeer* raw;
    std::string room;
    proto::Token ticket;
  };
  // Each row spoils one condition and keeps the others right: the token, the room, the node or the
  // version. The pointers to new peers stay valid because raws owns each peer separately.
  const std::vector<Case> refused = {
      {"a forged ticket", &comer, room, forged},
      {"a ticket shown for another room", &comer, other.client->RoomName(), ticketFor(room)},
      {"a ticket shown at another node", &GreetedRaw(0), room, ticketFor(room)},
      {"a ticket shown by a client of another version", &GreetedRaw(1, "1.4"), room, ticketFor(room)},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(tryTicket(*c.raw, c.room, c.ticket), JoinFailCause::TicketRefused);
    // A refused ticket is spent all the same.
    EXPECT_EQ(tryTicket(comer, room, c.ticket), JoinFailCause::TicketRefused);
  }
  const proto::Token late = ticketFor(room);
  const auto lateAt = SteadyClock::now();
  // 0.7 s is past the 0.5 s expiry with 0.2 s to spare.
  ASSERT_TRUE(rig->PumpUntil([&] { return SecondsSince(lateAt) > 0.7; }));
  EXPECT_EQ(tryTicket(comer, room, late), JoinFailCause::TicketRefused);
  // The host is still alone, so none of the refused tries let a player in.
  EXPECT_EQ(host.client->Players().size(), 1u);

  // A good ticket works once.
  const proto::Token good = ticketFor(room);
  EXPECT_EQ(tryTicket(comer, room, good), JoinFailCause{});
  ASSERT_TRUE(rig->PumpUntil([&] { return host.client->Players().size() == 2; }));
  // A fresh peer tries again, because the comer is already in the room and could be turned down
  // for that instead.
  EXPECT_EQ(tryTicket(GreetedRaw(1), room, good), JoinFailCause::TicketRefused);
  EXPECT_EQ(host.client->Players().size(), 2u);
}

}  // namespace
}  // namespace nettest
