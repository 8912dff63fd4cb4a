/*
 * Exercises the room by itself, without network or Redis: its members, views, buffered messages,
 * master role and inactive players. Buffered packets carry a letter as their first byte, so a test
 * can read off which messages remain and in which order. Times are plain numbers passed in, so no
 * test has to wait.
 */
#include "server/Room.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>

#include "server/ClientSession.h"

namespace server {
namespace {

using ::testing::ElementsAre;

// Stand-ins for connected clients: the room only keeps their addresses.
class Sessions {
 public:
  // A deque does not move its elements when it grows at the end, so the pointers already handed to
  // the room stay valid.
  ClientSession* Next() {
    return &sessions.emplace_back(sessions.size() + 1, nullptr, "test", 0.0, 1.0, 1.0, 1.0, 1.0);
  }

 private:
  std::deque<ClientSession> sessions;
};

net::protocol::Token TokenOf(std::uint8_t byte) {
  net::protocol::Token token{};
  token.fill(byte);
  return token;
}

std::vector<std::uint8_t> Packet(std::uint8_t tag, std::size_t size = 4) {
  return std::vector<std::uint8_t>(size, tag);
}

std::vector<std::uint8_t> BufferedTags(const Room& room) {
  std::vector<std::uint8_t> tags;
  for (const BufferedMessage& m : room.Buffered()) tags.push_back(m.packet[0]);
  return tags;
}

class RoomWithViews : public ::testing::Test {
 protected:
  // The members become actors 1 and 2, with 1 as master. Views 1001 and 2001 belong to them, while
  // 1002 has no owner and is a room object that the master controls.
  RoomWithViews() {
    room.AddMember(sessions.Next(), TokenOf(1));
    room.AddMember(sessions.Next(), TokenOf(2));
    room.AddView(1001, 1, {});
    room.AddView(1002, net::protocol::kNoActor, {});
    room.AddView(2001, 2, {});
  }
  bool Buffer(ViewId view, std::uint32_t procedure, std::uint8_t tag, bool replace = false) {
    // The caps of 100 messages and 1000 bytes are far above what the tests using this helper
    // store.
    return room.Buffer(view, procedure, replace, Packet(tag), 100, 1000);
  }
  Sessions sessions;
  Room room{"ROOM22", "1.3", 10, 0};
};

TEST_F(RoomWithViews, ReplaceCacheKeepsOnlyTheLatestOfOneProcedureOnOneView) {
  Buffer(1001, 0, 'a');
  Buffer(1001, 1, 'b');
  Buffer(2001, 1, 'c');
  Buffer(1001, 1, 'd');
  Buffer(1001, 1, 'e', true);
  // The replacement removes both 'b' and 'd', which share its view and procedure, and goes to the
  // end. 'a' differs in procedure and 'c' in view, so they stay: 3 packets of 4 bytes make 12.
  EXPECT_THAT(BufferedTags(room), ElementsAre('a', 'c', 'e'));
  EXPECT_EQ(room.BufferedBytes(), 12u);
}

TEST_F(RoomWithViews, DestroyingAViewTakesItsBufferedMessagesAlong) {
  Buffer(1001, 0, 'a');
  Buffer(2001, 0, 'b');
  Buffer(1002, 0, 'c');
  Buffer(2001, 1, 'd');
  room.RemoveView(2001);
  EXPECT_THAT(BufferedTags(room), ElementsAre('a', 'c'));
  EXPECT_EQ(room.BufferedBytes(), 8u);
  EXPECT_EQ(room.FindView(2001), nullptr);
}

TEST_F(RoomWithViews, TheStoreRefusesWhatWouldPassEitherCap) {
  // The caps here are 2 messages and 10 bytes. Two packets of 4 bytes fill the count but leave 2
  // bytes unused.
  EXPECT_TRUE(room.Buffer(1001, 0, false, Packet('a'), 2, 10));
  EXPECT_TRUE(room.Buffer(1001, 1, false, Packet('b'), 2, 10));
  EXPECT_FALSE(room.Buffer(1001, 2, false, Packet('c'), 2, 10));  // count
  // A replacement does not grow the count, so it still fits.
  EXPECT_TRUE(room.Buffer(1001, 1, true, Packet('d'), 2, 10));
  EXPECT_FALSE(room.Buffer(1001, 1, true, Packet('e', 7), 2, 10));  // bytes: 4 + 7 > 10
  // 'd' is still there, so a refused replacement must not remove the message it was meant to
  // replace.
  EXPECT_THAT(BufferedTags(room), ElementsAre('a', 'd'));
}

TEST_F(RoomWithViews, ALeavingPlayerTakesItsViewsButNotRoomObjects) {
  Buffer(1001, 0, 'a');
  Buffer(1002, 0, 'b');
  room.RemoveMember(1);
  EXPECT_EQ(room.FindView(1001), nullptr);
  ASSERT_NE(room.FindView(1002), nullptr);
  // With actor 1 gone, actor 2 is the master and so controls the room object.
  EXPECT_EQ(room.ControllerOf(*room.FindView(1002)), 2u);
  EXPECT_THAT(BufferedTags(room), ElementsAre('b'));
  std::vector<ViewId> order;
  for (const ViewRecord* view : room.ViewsInCreationOrder()) order.push_back(view->id);
  EXPECT_THAT(order, ElementsAre(1002u, 2001u));
}

TEST(Room, TheMasterPassesToTheLowestRemainingActor) {
  Sessions sessions;
  Room room("ROOM22", "1.3", 10, 0);
  for (int i = 0; i < 4; ++i) room.AddMember(sessions.Next(), TokenOf(0));
  EXPECT_EQ(room.MasterClient(), 1u);
  EXPECT_TRUE(room.SetMasterClient(3));
  EXPECT_EQ(room.RemoveMember(2), std::nullopt);  // not the master: no change
  // Actors 1 and 4 remain, and the role goes to the lower one, though 1 had given it up before.
  EXPECT_EQ(room.RemoveMember(3), std::optional<ActorNumber>(1));
  EXPECT_FALSE(room.SetMasterClient(3));
  // Numbers are not given out again: 2 and 3 are free, yet the newcomer becomes 5.
  EXPECT_EQ(room.AddMember(sessions.Next(), TokenOf(0)), 5u);
  EXPECT_THAT(room.ActiveActors(), ElementsAre(1u, 4u, 5u));
}

TEST_F(RoomWithViews, AnInactivePlayerKeepsItsPlaceViewsAndBufferedCalls) {
  Buffer(2001, 0, 'a');
  // Eight more players beside the first two reach the room's limit of 10.
  for (int i = 0; i < 8; ++i) room.AddMember(sessions.Next(), TokenOf(0));
  ASSERT_TRUE(room.IsFull());
  EXPECT_EQ(room.Deactivate(2, 5.0), std::nullopt);  // not the master
  EXPECT_TRUE(room.IsFull());
  EXPECT_NE(room.FindView(2001), nullptr);
  EXPECT_THAT(BufferedTags(room), ElementsAre('a'));
  EXPECT_EQ(room.Member(2), nullptr);  // hears nothing meanwhile
  EXPECT_FALSE(room.SetMasterClient(2));
  EXPECT_THAT(room.InactiveActors(), ElementsAre(2u));
  // The deadline counts as expired at exactly 5.0. Asking only reports the player and does not
  // remove it, since it is reactivated below.
  EXPECT_TRUE(room.ExpiredInactive(4.9).empty());
  EXPECT_THAT(room.ExpiredInactive(5.0), ElementsAre(2u));

  ClientSession* back = sessions.Next();
  EXPECT_FALSE(room.Reactivate(2, back, TokenOf(9)));  // a master is there
  EXPECT_EQ(room.Member(2), back);
  // Coming back replaces the old token, so the one from joining no longer matches.
  EXPECT_EQ(room.FindMember(2)->rejoinToken, TokenOf(9));
  EXPECT_FALSE(room.HasInactive());
}

TEST_F(RoomWithViews, TheMasterRoleSkipsInactivePlayersAndReturnsWithTheFirstOneBack) {
  room.AddMember(sessions.Next(), TokenOf(3));
  ASSERT_TRUE(room.Deactivate(2, 10.0) == std::nullopt);
  // The master drops: player 3, not the inactive 2, takes over.
  EXPECT_EQ(room.Deactivate(1, 10.0), std::optional<ActorNumber>(3));
  // With nobody active left, the change is reported as kNoActor, whereas nullopt would mean that
  // the master stayed the same.
  EXPECT_EQ(room.Deactivate(3, 10.0), std::optional<ActorNumber>(net::protocol::kNoActor));
  EXPECT_EQ(room.MasterClient(), net::protocol::kNoActor);
  // Three inactive players still hold their places, so the room must not count as empty.
  EXPECT_FALSE(room.IsEmpty());
  // The room objects wait for whoever comes back first.
  EXPECT_TRUE(room.Reactivate(2, sessions.Next(), TokenOf(4)));
  EXPECT_EQ(room.MasterClient(), 2u);
  // A player who leaves for good while inactive takes its views along.
  room.RemoveMember(1);
  EXPECT_EQ(room.FindView(1001), nullptr);
  EXPECT_NE(room.FindView(1002), nullptr);
  EXPECT_THAT(room.InactiveActors(), ElementsAre(3u));
}

}  // namespace
}  // namespace server
