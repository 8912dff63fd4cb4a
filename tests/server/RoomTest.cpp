#include "server/Room.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace server {
namespace {

using ::testing::ElementsAre;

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
  RoomWithViews() {
    room.AddMember(nullptr);
    room.AddMember(nullptr);
    room.AddView(1001, 1, {});
    room.AddView(1002, net::protocol::kNoActor, {});
    room.AddView(2001, 2, {});
  }
  bool Buffer(ViewId view, std::uint32_t procedure, std::uint8_t tag, bool replace = false) {
    return room.Buffer(view, procedure, replace, Packet(tag), 100, 1000);
  }
  Room room{"ROOM22", "1.3", 10, 0};
};

TEST_F(RoomWithViews, ReplaceCacheKeepsOnlyTheLatestOfOneProcedureOnOneView) {
  Buffer(1001, 0, 'a');
  Buffer(1001, 1, 'b');
  Buffer(2001, 1, 'c');
  Buffer(1001, 1, 'd');
  Buffer(1001, 1, 'e', true);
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
  EXPECT_TRUE(room.Buffer(1001, 0, false, Packet('a'), 2, 10));
  EXPECT_TRUE(room.Buffer(1001, 1, false, Packet('b'), 2, 10));
  EXPECT_FALSE(room.Buffer(1001, 2, false, Packet('c'), 2, 10));  // count
  // A replacement does not grow the count, so it still fits.
  EXPECT_TRUE(room.Buffer(1001, 1, true, Packet('d'), 2, 10));
  EXPECT_FALSE(room.Buffer(1001, 1, true, Packet('e', 7), 2, 10));  // bytes: 4 + 7 > 10
  EXPECT_THAT(BufferedTags(room), ElementsAre('a', 'd'));
}

TEST_F(RoomWithViews, ALeavingPlayerTakesItsViewsButNotRoomObjects) {
  Buffer(1001, 0, 'a');
  Buffer(1002, 0, 'b');
  room.RemoveMember(1);
  EXPECT_EQ(room.FindView(1001), nullptr);
  ASSERT_NE(room.FindView(1002), nullptr);
  EXPECT_EQ(room.ControllerOf(*room.FindView(1002)), 2u);
  EXPECT_THAT(BufferedTags(room), ElementsAre('b'));
  std::vector<ViewId> order;
  for (const ViewRecord* view : room.ViewsInCreationOrder()) order.push_back(view->id);
  EXPECT_THAT(order, ElementsAre(1002u, 2001u));
}

TEST(Room, TheMasterPassesToTheLowestRemainingActor) {
  Room room("ROOM22", "1.3", 10, 0);
  for (int i = 0; i < 4; ++i) room.AddMember(nullptr);
  EXPECT_EQ(room.MasterClient(), 1u);
  EXPECT_TRUE(room.SetMasterClient(3));
  EXPECT_EQ(room.RemoveMember(2), std::nullopt);  // not the master: no change
  EXPECT_EQ(room.RemoveMember(3), std::optional<ActorNumber>(1));
  EXPECT_FALSE(room.SetMasterClient(3));
  EXPECT_EQ(room.AddMember(nullptr), 5u);
  EXPECT_THAT(room.Actors(), ElementsAre(1u, 4u, 5u));
}

}  // namespace
}  // namespace server
