// A player whose connection drops keeps its place for the room's player
// time-to-live and comes back with the same actor number and views; after
// that it has left for good. Rejoin tokens are single-room and single-use.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "server/RawPeer.h"
#include "services/net/NetTestRig.h"

namespace nettest {
namespace {

namespace proto = net::protocol;
using net::JoinFailCause;
using ::testing::ElementsAre;

// A room with a player b in it who has a view and a buffered call, as a
// joined device has after instancing its character.
class Rejoin : public ::testing::Test {
 protected:
  // Makes a actor 1 and master, and b actor 2 with one view. The time-to-live is set by the room's
  // creator and applies to b as well.
  void StartRoom(double playerTtlSeconds = 60.0) {
    a = &rig.PeerInNewRoom(10, "1.3", net::RoomOptions{playerTtlSeconds});
    b = &rig.PeerJoiningRandom();
    bView = b->client->Instantiate("ZippoloPlayer", {}, {});
    const std::vector<Value> seat = {std::int32_t{3}};
    ASSERT_TRUE(b->client->SendRpc(bView, "ApplyPlayerID", net::RpcTarget::AllBuffered, seat));
    // Once a has the call, the server has handled both the view and the call, so a test may drop b
    // right away without losing either.
    ASSERT_TRUE(rig.PumpUntil([&] { return a->listener.CountRpcs("ApplyPlayerID") == 1; }));
  }

  // Expects b to be in the room again after StartRoom and exactly one drop. The listeners keep
  // their records across the drop, so the counts here cover both stays.
  void ExpectBackAsBefore() {
    EXPECT_EQ(b->listener.rejoined, 1);
    EXPECT_EQ(b->listener.joined, 1);  // the first join only
    EXPECT_EQ(b->client->LocalActorNumber(), 2u);
    EXPECT_EQ(b->client->RoomName(), a->client->RoomName());
    // Its own view came back to it, with the call buffered on it.
    ASSERT_TRUE(rig.PumpUntil([&] { return b->client->FindView(bView) != nullptr && b->listener.CountRpcs("ApplyPlayerID") == 2; }));
    EXPECT_TRUE(b->client->IsMine(bView));
    // The news reaches a over its own connection, so b being in the room does not mean that a has
    // heard of it yet.
    ASSERT_TRUE(rig.PumpUntil([&] { return a->client->Players().size() == 2; }));
    EXPECT_THAT(a->listener.rejoinedPlayers, ElementsAre(2u));
    EXPECT_TRUE(a->client->InactivePlayers().empty());
    // To the others the drop was only a pause: b never counted as left and its view was never
    // destroyed.
    EXPECT_TRUE(a->listener.left.empty());
    EXPECT_TRUE(a->listener.destroyed.empty());
  }

  NetTestRig rig;
  TestPeer* a = nullptr;
  TestPeer* b = nullptr;
  ViewId bView = 0;
};

// Passing true to LeaveRoom gives up the room but keeps the place and the connection, so the
// rejoin needs no new Connect.
TEST_F(Rejoin, APlayerWhoLeftKeepingItsPlaceComesBackWithItsActorAndViews) {
  StartRoom();
  ASSERT_TRUE(b->client->LeaveRoom(true));
  ASSERT_TRUE(rig.PumpUntil([&] { return !a->listener.inactive.empty(); }));
  EXPECT_THAT(a->listener.inactive, ElementsAre(2u));
  // The two lists do not overlap: while b is away, 1 is in Players and 2 only in InactivePlayers.
  EXPECT_THAT(a->client->Players(), ElementsAre(1u));
  EXPECT_THAT(a->client->InactivePlayers(), ElementsAre(2u));
  EXPECT_NE(a->client->FindView(bView), nullptr);  // the character waits for its player
  EXPECT_TRUE(b->client->CanRejoin());
  ASSERT_TRUE(b->client->RejoinRoom());
  ASSERT_TRUE(rig.PumpUntil([&] { return b->client->InRoom(); }));
  ExpectBackAsBefore();
}

TEST_F(Rejoin, AClientWhoseConnectionWentComesBackThroughANewOne) {
  StartRoom();
  b->client->Disconnect();
  // Both ends are awaited because each learns of the loss separately, in no fixed order.
  ASSERT_TRUE(rig.PumpUntil([&] { return !b->listener.disconnects.empty() && !a->listener.inactive.empty(); }));
  ASSERT_FALSE(b->client->IsConnected());
  // Called while disconnected, so the client has to open the new connection itself before it can
  // ask for its place.
  ASSERT_TRUE(b->client->RejoinRoom());
  ASSERT_TRUE(rig.PumpUntil([&] { return b->client->InRoom(); }));
  EXPECT_EQ(b->listener.connected, 1);  // the rejoin's connection is not announced
  ExpectBackAsBefore();
}

TEST_F(Rejoin, AfterTheTimeToLiveThePlayerHasLeftForGood) {
  StartRoom(0.3);
  ASSERT_TRUE(b->client->LeaveRoom(true));
  ASSERT_TRUE(rig.PumpUntil([&] { return !a->listener.left.empty(); }));
  // 2001 is bView, the only view made here. IsSupersetOf ignores order, so this shows that all
  // three notifications came, not which was first.
  EXPECT_THAT(a->listener.lines, ::testing::IsSupersetOf({"inactive 2", "destroyed 2001", "left 2"}));
  EXPECT_TRUE(a->client->InactivePlayers().empty());
  EXPECT_EQ(a->client->FindView(bView), nullptr);
  // Still returns true, as the client does not know that its place has expired; the refusal comes
  // later through the listener.
  ASSERT_TRUE(b->client->RejoinRoom());
  ASSERT_TRUE(rig.PumpUntil([&] { return !b->listener.rejoinFailures.empty(); }));
  EXPECT_THAT(b->listener.rejoinFailures, ElementsAre(JoinFailCause::RejoinRefused));
  // Still connected, it can join afresh, under a new number.
  ASSERT_TRUE(b->client->JoinRandomRoom());
  ASSERT_TRUE(rig.PumpUntil([&] { return b->client->InRoom(); }));
  // Number 2 is not handed out again even though its player is gone for good, so the next is 3.
  EXPECT_EQ(b->client->LocalActorNumber(), 3u);
}

// Builds its own room instead of calling StartRoom because it needs a capacity of 2, which one
// active and one inactive player fill.
TEST_F(Rejoin, TheMasterRoleMovesOffAnInactivePlayerAndAPlaceStaysTaken) {
  a = &rig.PeerInNewRoom(2);
  b = &rig.PeerJoiningRandom();
  ASSERT_TRUE(a->client->LeaveRoom(true));
  ASSERT_TRUE(rig.PumpUntil([&] { return b->client->IsMasterClient(); }));
  // The room is still full: the inactive player holds its place.
  TestPeer& c = rig.AddPeer();
  ASSERT_TRUE(rig.Connect(c));
  c.client->JoinRoom(b->client->RoomName());
  ASSERT_TRUE(rig.PumpUntil([&] { return !c.listener.joinFailures.empty(); }));
  EXPECT_THAT(c.listener.joinFailures, ElementsAre(JoinFailCause::RoomFull));
  // A full room does not stop this rejoin, because a returns to the place already counted for it.
  ASSERT_TRUE(a->client->RejoinRoom());
  ASSERT_TRUE(rig.PumpUntil([&] { return a->client->InRoom() && b->client->Players().size() == 2; }));
  // The role stays with b: coming back restores the place and the number, but not the mastership.
  EXPECT_EQ(a->client->MasterClientActor(), 2u);
  EXPECT_FALSE(a->client->IsMasterClient());
}

TEST_F(Rejoin, LeavingForGoodLeavesNothingToRejoin) {
  StartRoom();
  ASSERT_TRUE(b->client->LeaveRoom(false));
  // Checked without pumping in between, so the client itself must forget its place inside
  // LeaveRoom, before any answer from the server.
  EXPECT_FALSE(b->client->CanRejoin());
  EXPECT_FALSE(b->client->RejoinRoom());
  ASSERT_TRUE(rig.PumpUntil([&] { return !a->listener.left.empty(); }));
  // With false the player goes straight to left and is never reported as inactive.
  EXPECT_TRUE(a->listener.inactive.empty());
}

// Raw peers send what the library never would.
class RejoinTokens : public ::testing::Test {
 protected:
  // The three things a rejoin request has to name, copied from the JoinedRoom answer so that a
  // test can alter them one at a time.
  struct Seat {
    std::string room;
    ActorNumber actor = net::kNoActor;
    proto::Token token{};
  };

  // Returns a raw peer that has been welcomed and may send room requests. The pump keeps a
  // reference to it, which stays valid because raws holds pointers and is not cleared during a
  // test.
  RawPeer& Greeted() {
    RawPeer& raw = *raws.emplace_back(std::make_unique<RawPeer>());
    // Raw peers are not among the rig's peers, so without this pump, added before the first wait,
    // nothing would service them.
    rig.AddPump([&raw] { raw.Service(); });
    if (!raw.Connect(rig.Port()) || !rig.PumpUntil([&] { return raw.connected; })) {
      throw std::runtime_error("raw peer did not connect");
    }
    proto::Encode(raw.Writer(), proto::op::Hello{proto::kProtocolVersion, "1.3"});
    raw.SendWriter();
    if (!rig.PumpUntil([&] { return raw.Count<proto::ev::Welcome>() == 1; })) throw std::runtime_error("no welcome");
    return raw;
  }

  // Joins the room by name and leaves it keeping the place.
  Seat SeatLeftInactive(RawPeer& raw, const std::string& room) {
    proto::Encode(raw.Writer(), proto::op::JoinRoom{room});
    raw.SendWriter();
    if (!rig.PumpUntil([&] { return raw.Count<proto::ev::JoinedRoom>() > joinedBefore(raw); })) {
      throw std::runtime_error("no join");
    }
    const auto& joined = *raw.Last<proto::ev::JoinedRoom>();
    Seat seat{joined.roomName, joined.actor, joined.rejoinToken};
    // The leave is sent but not awaited. A caller that needs the place to be inactive has to wait
    // until another player sees it so.
    proto::Encode(raw.Writer(), proto::op::LeaveRoom{true});
    raw.SendWriter();
    return seat;
  }

  std::size_t joinedBefore(RawPeer& raw) { return raw.Count<proto::ev::JoinedRoom>() > 0 ? raw.Count<proto::ev::JoinedRoom>() - 1 : 0; }

  // The answer to one rejoin request: the JoinedRoom's actor, or 0 and the cause.
  std::pair<ActorNumber, JoinFailCause> Rejoin(RawPeer& raw, const Seat& seat) {
    // The same peer may ask several times, so only an answer beyond the earlier counts is the one
    // to this request: after three refusals the wait is for a fourth.
    const std::size_t joined = raw.Count<proto::ev::JoinedRoom>();
    const std::size_t failed = raw.Count<proto::ev::JoinFailed>();
    proto::Encode(raw.Writer(), proto::op::RejoinRoom{seat.room, seat.actor, seat.token});
    raw.SendWriter();
    if (!rig.PumpUntil([&] {
          return raw.Count<proto::ev::JoinedRoom>() > joined || raw.Count<proto::ev::JoinFailed>() > failed;
        })) {
      throw std::runtime_error("no answer");
    }
    // The cause is only a filler on success, so callers read just the actor then.
    if (raw.Count<proto::ev::JoinedRoom>() > joined) return {raw.Last<proto::ev::JoinedRoom>()->actor, {}};
    EXPECT_EQ(raw.Last<proto::ev::JoinFailed>()->operation, proto::JoinOperation::Rejoin);
    return {net::kNoActor, raw.Last<proto::ev::JoinFailed>()->cause};
  }

  NetTestRig rig;
  std::vector<std::unique_ptr<RawPeer>> raws;
};

// Each raw peer joins a room that holds only its creator and so becomes actor 2 there. The seats
// therefore differ in room and token but not in number.
TEST_F(RejoinTokens, ForgedWrongAndSpentTokensAreRefused) {
  TestPeer& host = rig.PeerInNewRoom();
  TestPeer& other = rig.PeerInNewRoom();
  TestPeer& noRejoin = rig.PeerInNewRoom(10, "1.3", net::RoomOptions{0.0});
  RawPeer& first = Greeted();
  const Seat seat = SeatLeftInactive(first, host.client->RoomName());
  RawPeer& second = Greeted();
  const Seat otherSeat = SeatLeftInactive(second, other.client->RoomName());
  RawPeer& third = Greeted();
  const Seat noRejoinSeat = SeatLeftInactive(third, noRejoin.client->RoomName());
  // SeatLeftInactive does not wait for its leave, so this makes sure the place is really vacant
  // before anyone tries to claim it.
  ASSERT_TRUE(rig.PumpUntil([&] { return host.client->InactivePlayers().size() == 1; }));

  RawPeer& comer = Greeted();
  Seat forged = seat;
  // Flipping a bit always changes the byte, whatever its value, so the forged token cannot equal
  // the real one by chance.
  forged.token[5] ^= 0x01;
  Seat wrongActor = seat;
  wrongActor.actor = 1;  // the host, who is active and has its own token
  Seat otherRoomsToken = seat;
  // Room and actor stay valid, so the token alone decides this case.
  otherRoomsToken.token = otherSeat.token;
  Seat wrongRoom = seat;
  wrongRoom.room = "NOSUCH";
  struct Case {
    const char* what;
    Seat seat;
    JoinFailCause cause;
  };
  // Only the unknown room has a cause of its own; the other cases get the same answer, which does
  // not tell which part was wrong.
  const std::vector<Case> cases = {
      {"a token with one bit changed", forged, JoinFailCause::RejoinRefused},
      {"another actor's number", wrongActor, JoinFailCause::RejoinRefused},
      {"a token of another room", otherRoomsToken, JoinFailCause::RejoinRefused},
      {"a room that does not exist", wrongRoom, JoinFailCause::RoomNotFound},
      {"a room that keeps no places", noRejoinSeat, JoinFailCause::RejoinRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Rejoin(comer, c.seat), std::make_pair(net::kNoActor, c.cause));
  }
  // None of the refused attempts took or freed the place, so the real token can still be tried.
  EXPECT_THAT(host.client->InactivePlayers(), ElementsAre(seat.actor));

  // The real token works once; it is spent by its use.
  EXPECT_EQ(Rejoin(comer, seat).first, seat.actor);
  ASSERT_TRUE(rig.PumpUntil([&] { return host.client->Players().size() == 2; }));
  // Vacates the place again, so that the refusal below is due to the spent token and not to the
  // player being active.
  proto::Encode(comer.Writer(), proto::op::LeaveRoom{true});
  comer.SendWriter();
  ASSERT_TRUE(rig.PumpUntil([&] { return host.client->InactivePlayers().size() == 1; }));
  RawPeer& replay = Greeted();
  EXPECT_EQ(Rejoin(replay, seat), std::make_pair(net::kNoActor, JoinFailCause::RejoinRefused));
  // The token the rejoin gave is the one that works now.
  Seat renewed = seat;
  // The last JoinedRoom of comer is the answer to its rejoin, which carried a fresh token for the
  // same actor.
  renewed.token = comer.Last<proto::ev::JoinedRoom>()->rejoinToken;
  EXPECT_NE(renewed.token, seat.token);
  EXPECT_EQ(Rejoin(replay, renewed).first, seat.actor);
}

// The old connection is still up and its player active when the rejoin comes, as when a device
// changes networks before the server notices.
TEST_F(RejoinTokens, ARejoinTakesOverFromAConnectionThatHasNotNoticedItsLoss) {
  TestPeer& host = rig.PeerInNewRoom();
  RawPeer& stale = Greeted();
  proto::Encode(stale.Writer(), proto::op::JoinRoom{host.client->RoomName()});
  stale.SendWriter();
  ASSERT_TRUE(rig.PumpUntil([&] { return host.client->Players().size() == 2; }));
  const auto& joined = *stale.Last<proto::ev::JoinedRoom>();
  const Seat seat{joined.roomName, joined.actor, joined.rejoinToken};

  RawPeer& fresh = Greeted();
  EXPECT_EQ(Rejoin(fresh, seat).first, seat.actor);
  ASSERT_TRUE(rig.PumpUntil([&] { return stale.disconnected; }));
  // The old connection is told why it was closed, so that its client can tell a takeover from a
  // lost link.
  EXPECT_EQ(stale.disconnectData, static_cast<std::uint32_t>(net::DisconnectCause::Replaced));
  ASSERT_TRUE(rig.PumpUntil([&] { return host.listener.rejoinedPlayers.size() == 1; }));
  EXPECT_THAT(host.listener.lines, ::testing::IsSupersetOf({"inactive 2", "rejoined 2"}));
  // Number 2 is listed once: the takeover moved the player to the new connection and did not add
  // another.
  EXPECT_THAT(host.client->Players(), ElementsAre(1u, 2u));
}

}  // namespace
}  // namespace nettest
