/*
 * Checks how an arriving player gets a seat: the lowest free one of ten, or kNoFreeSeat when all
 * are held. The rule itself is tested in an offline scene, by placing characters by hand and
 * calling GetAvailableID. The full room is tested with a real join on the rig, where the device
 * must make no character and explain itself on the leave panel.
 */
#include "game/online/OnJoinedInstantiateZippoloPlayer.h"

#include <gtest/gtest.h>

#include "game/online/NetworkLeaveRoom.h"
#include "game/online/OfflineScene.h"
#include "game/online/OnlineRig.h"

namespace game {
namespace {

TEST(OnJoinedInstantiateZippoloPlayer, TheLowestSeatNobodyHoldsIsTaken) {
  struct Case {
    std::vector<int> seatsHeld;
    int expected;
  };
  const Case cases[] = {
      {{}, 0},
      {{0, 1}, 2},
      {{1}, 0},
      {{0, 2, -1, -2}, 1},  // bots hold no seat
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, OnJoinedInstantiateZippoloPlayer::kNoFreeSeat},
  };
  for (const Case& c : cases) {
    OfflineScene scene;
    for (const int seat : c.seatsHeld) scene.Character(seat);
    EXPECT_EQ(OnJoinedInstantiateZippoloPlayer::instance->GetAvailableID(), c.expected);
  }
  // A seat taken here stays taken; a character whose seat has not come yet
  // still shows seat 1.
  OfflineScene scene;
  engine::Entity* unnamed = scene.runtime.Instantiate(content::kOnlinePlayerTemplate, {}, 0.0f);
  ASSERT_EQ(unnamed->GetComponent<PlayerMovementOnline>()->playerID, 1);
  OnJoinedInstantiateZippoloPlayer& seats = *OnJoinedInstantiateZippoloPlayer::instance;
  // The first call hands out seat 0 although no character holds it yet. The second skips that seat
  // and the unnamed character's 1, and so arrives at 2; otherwise two players asking in quick
  // succession would share a seat.
  EXPECT_EQ(seats.GetAvailableID(), 0);
  EXPECT_EQ(seats.GetAvailableID(), 2);

  engine::Entity& second = scene.runtime.CreateEntity("another");
  second.AddComponent<OnJoinedInstantiateZippoloPlayer>();
  // The handle turns false once its entity is destroyed, so it can be tested safely after the
  // duplicate has removed itself.
  const engine::Ref<engine::Entity> handle = second;
  scene.Frames(1);
  EXPECT_FALSE(handle);
}

TEST(OnJoinedInstantiateZippoloPlayer, ADeviceThatSeesEverySeatTakenMakesNoCharacterAndOffersTheWayBack) {
  OnlineRig rig;
  OnlineDevice& a = rig.AddDevice();
  // Ten stale characters here, one per seat.
  for (int seat = 0; seat < 10; ++seat) {
    // These are placed before the join completes, so the seats are already held when the device
    // looks for one.
    engine::Entity* e = a.runtime.Instantiate(content::kOnlinePlayerTemplate, {0.0f, 100.0f + seat, 0.0f}, 0.0f);
    e->GetComponent<PlayerMovementOnline>()->playerID = seat;
  }
  ASSERT_TRUE(rig.StepUntil([&] { return a.Session().InRoom(); }, 10.0f));
  rig.Seconds(1.5f);
  EXPECT_EQ(a.Own(), nullptr);
  EXPECT_EQ(a.ErrorsContaining("no free seat in this room"), 1u);
  const NetworkLeaveRoom* leave = a.runtime.FindFirst<NetworkLeaveRoom>();
  ASSERT_TRUE(leave->messagePanel->ActiveSelf());
  EXPECT_EQ(leave->messageText->text, "This room has no free seat.");
  for (int seat = 0; seat < 10; ++seat) EXPECT_EQ(a.Match()->livesLeft[static_cast<size_t>(seat)], 0);
}

}  // namespace
}  // namespace game
