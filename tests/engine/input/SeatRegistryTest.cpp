/*
 * Drives a SeatRegistry through small scenes in which presses by key, screen button, device or
 * seat number go into a queue and Deliver passes them on to the subscribers of onSeatPressed. A
 * press is accepted or refused when it is made, against who holds the seat at that moment, and is
 * heard at the next Deliver. The later tests follow a device through connecting, waiting, being
 * away and disconnecting, because that decides whether the seat's key and button count.
 */
#include "engine/input/SeatRegistry.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// The callback refers to the local vector, so it is unsubscribed before the function returns.
std::vector<int> Deliver(SeatRegistry& seats) {
  std::vector<int> heard;
  auto id = seats.onSeatPressed.Subscribe([&](const SeatPress& p) { heard.push_back(p.seat); });
  seats.Deliver();
  seats.onSeatPressed.Unsubscribe(id);
  return heard;
}

TEST(SeatRegistry, EverySeatHasItsOwnDefaultKey) {
  SeatRegistry seats;
  const auto& keys = SeatRegistry::DefaultKeys();
  for (int seat = 0; seat < SeatRegistry::kSeatCount; ++seat) {
    EXPECT_EQ(seats.SeatOfKey(keys[static_cast<size_t>(seat)]), seat);
    for (int other = 0; other < seat; ++other) EXPECT_NE(keys[static_cast<size_t>(seat)], keys[static_cast<size_t>(other)]);
  }
  EXPECT_EQ(seats.SeatOfKey(Key::Escape), -1);
  EXPECT_FALSE(seats.PressKey(Key::Return, 0.0));
  EXPECT_EQ(seats.QueuedCount(), 0u);
}

TEST(SeatRegistry, DeliversEveryQueuedPressInOrderAndNoneTwice) {
  SeatRegistry seats;
  seats.PressKey(Key::R, 1.0);             // seat 1
  seats.PressScreenButton(4, 2.0);
  seats.PressKey(Key::Q, 3.0);             // seat 0
  seats.PressKey(Key::R, 4.0);             // seat 1 again in the same frame
  seats.PressSeat(9, 5.0);
  // Seat 9 was accepted and 10 is past the end: the refused press must not show up in the delivery
  // below.
  EXPECT_FALSE(seats.PressSeat(10, 6.0));
  EXPECT_EQ(Deliver(seats), (std::vector<int>{1, 4, 0, 1, 9}));
  EXPECT_TRUE(Deliver(seats).empty());
  // Seat 1 was pressed at 1.0 and 4.0, so the count is 2 and the later time is kept.
  EXPECT_EQ(seats.DeliveredCount(1), 2u);
  EXPECT_EQ(seats.LastPressSeconds(1), 4.0);
  EXPECT_FALSE(seats.LastPressSeconds(2).has_value());
}

TEST(SeatRegistry, APressQueuedWhileDeliveringWaitsForTheNextFrame) {
  SeatRegistry seats;
  std::vector<int> heard;
  seats.onSeatPressed.Subscribe([&](const SeatPress& p) {
    heard.push_back(p.seat);
    // Pressing from inside the callback adds to the queue being delivered; seat 5 must not be
    // heard in the same call.
    if (p.seat == 0) seats.PressSeat(5, 0.0);
  });
  seats.PressSeat(0, 0.0);
  seats.Deliver();
  EXPECT_EQ(heard, (std::vector<int>{0}));
  seats.Deliver();
  EXPECT_EQ(heard, (std::vector<int>{0, 5}));
}

TEST(SeatRegistry, GamepadsTakeFreeHumanSeatsAndGiveThemBackToKeyAndButton) {
  SeatRegistry seats;
  seats.SetHumanSeats(2);
  const DeviceId padA{DeviceKind::Gamepad, 7};
  const DeviceId padB{DeviceKind::Gamepad, 3};
  const DeviceId padC{DeviceKind::Gamepad, 11};
  EXPECT_EQ(seats.Connect(padA), 0);
  EXPECT_EQ(seats.Connect(padA), 0);  // known already
  EXPECT_EQ(seats.Connect(padB), 1);
  EXPECT_EQ(seats.Connect(padC), -1);  // both human seats are held: it waits

  // A held seat hears its pad, not its key or its button.
  EXPECT_FALSE(seats.PressKey(Key::Q, 0.0));
  EXPECT_FALSE(seats.PressScreenButton(0, 0.0));
  EXPECT_TRUE(seats.PressDevice(padA, 0.0));
  EXPECT_FALSE(seats.PressDevice(padC, 0.0));
  // Of the four presses tried only pad A's was queued, so seat 0 is heard once.
  EXPECT_EQ(Deliver(seats), (std::vector<int>{0}));

  // Pad A goes: the waiting pad takes its seat.
  seats.Disconnect(padA);
  EXPECT_EQ(seats.SeatOfDevice(padC), 0);
  seats.Disconnect(padC);
  EXPECT_FALSE(seats.DeviceOfSeat(0).has_value());
  EXPECT_TRUE(seats.PressKey(Key::Q, 0.0));
  EXPECT_TRUE(seats.PressScreenButton(0, 0.0));

  // A seat that stops being human sends its pad to the free human seat;
  // with none free the pad waits until one opens.
  seats.SetHumanSeats(1);
  EXPECT_EQ(seats.SeatOfDevice(padB), 0);
  EXPECT_FALSE(seats.PressKey(Key::Q, 0.0));
  EXPECT_TRUE(seats.PressKey(Key::R, 0.0));
  // Seat 0 is the one human seat and pad B holds it, so pad A waits; raising the count to 3 opens
  // seats 1 and 2, and it gets the lower.
  EXPECT_EQ(seats.Connect(padA), -1);
  seats.SetHumanSeats(3);
  EXPECT_EQ(seats.SeatOfDevice(padA), 1);
  // Keys and buttons never claim a seat.
  EXPECT_EQ(seats.Connect({DeviceKind::Keyboard, 0}), -1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(SeatRegistry, ADeviceThatIsAwayKeepsItsSeatWhileTheKeyAndButtonPressIt) {
  SeatRegistry seats;
  seats.SetHumanSeats(3);
  const DeviceId phone{DeviceKind::Remote, 1};
  ASSERT_EQ(seats.Connect(phone), 0);
  seats.SetAway(phone, true);
  EXPECT_TRUE(seats.IsAway(phone));
  EXPECT_EQ(seats.SeatOfKey(Key::Q), 0);
  EXPECT_TRUE(seats.PressScreenButton(0, 1.0));
  // While the device is away the seat listens to its key and button instead of the device.
  EXPECT_FALSE(seats.PressDevice(phone, 1.0));
  EXPECT_FALSE(seats.DeviceOfSeat(0).has_value());
  EXPECT_EQ(seats.Connect({DeviceKind::Gamepad, 0}), 1) << "the kept seat is not free";
  EXPECT_EQ(seats.SeatOfDevice(phone), 0);

  seats.SetAway(phone, false);
  EXPECT_EQ(seats.SeatOfKey(Key::Q), -1);
  EXPECT_TRUE(seats.PressDevice(phone, 2.0));
  seats.SetAway(phone, true);
  seats.Disconnect(phone);
  // Disconnecting drops the away mark along with the claim on the seat.
  EXPECT_FALSE(seats.IsAway(phone));
  EXPECT_EQ(seats.Connect({DeviceKind::Gamepad, 5}), 0) << "a seat given up for good is free again";
}

}  // namespace
}  // namespace engine
