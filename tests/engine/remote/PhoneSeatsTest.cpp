/*
 * Plays phones against the seat logic without any network. A test queues hellos, presses, pings
 * and drops on the scripted link, and Pump then takes them in, hands out or frees seats in the
 * shared registry and answers over the link. Nothing a phone does shows before the next Pump, and
 * a press needs a Deliver of the registry after that to reach a subscriber. Time stands still
 * unless a test moves the link's clock, so the limits are tested just before and just after they
 * run out.
 */
#include "engine/remote/PhoneSeats.h"

#include <gtest/gtest.h>

#include "engine/Log.h"
#include "engine/input/SeatRegistry.h"
#include "engine/remote/JoinCode.h"
#include "engine/remote/ScriptedPhoneLink.h"

namespace engine::remote {
namespace {

// Four human seats, as a fresh game has, and phones on a scripted link.
struct Phones : ::testing::Test {
  SeatRegistry seats;
  Log log;
  ScriptedPhoneLink link;
  // Built from the registry and the log, so it is declared after them. Members are destroyed in
  // reverse order, so it also goes before the link it was attached to.
  PhoneSeats phones{seats, log};

  Phones() {
    seats.SetHumanSeats(4);
    log.StartCapture();
    phones.Attach(&link, {"http://192.168.1.20:7780/ABCD2345/", 0, {}});
  }
  // The seat a connection was last told.
  int SeatOf(uint64_t connection) const {
    const nlohmann::json seat = link.Last(connection, "seat");
    // -99 means that no seat was ever told, which keeps it apart from -1, the seat a waiting phone
    // is told.
    return seat.is_null() ? -99 : seat.value("seat", -99);
  }
  // Only for a connection that has been welcomed: without a welcome Last gives null, and value()
  // throws on a null.
  std::string TokenOf(uint64_t connection) const { return link.Last(connection, "welcome").value("token", ""); }
  std::vector<SeatPress> Deliver() {
    std::vector<SeatPress> heard;
    // The handler writes to a local vector by reference, so it must be unsubscribed before the
    // function returns.
    auto id = seats.onSeatPressed.Subscribe([&](const SeatPress& p) { heard.push_back(p); });
    seats.Deliver();
    seats.onSeatPressed.Unsubscribe(id);
    return heard;
  }
};

TEST_F(Phones, APhoneTakesTheLowestFreeHumanSeatAndItsPressesPressIt) {
  seats.Connect({DeviceKind::Gamepad, 0});  // a pad holds seat 0
  link.Hello(7);
  phones.Pump();
  EXPECT_EQ(SeatOf(7), 1);
  EXPECT_TRUE(IsPhoneToken(TokenOf(7)));
  EXPECT_TRUE(phones.SeatHasPhone(1));
  EXPECT_EQ(seats.SeatOfKey(Key::R), -1) << "the phone's seat key rests while the phone holds it";

  link.Press(7);
  link.Press(7);
  phones.Pump();
  const std::vector<SeatPress> heard = Deliver();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0].seat, 1);
  EXPECT_EQ(heard[0].device.kind, DeviceKind::Remote);
  // The log counts players from one, so seat 1 is P2.
  EXPECT_EQ(log.CountCaptured("phones: a phone joined as P2"), 1u);
}

TEST_F(Phones, APhoneThatFindsNoFreeSeatAsksForOneAndIsTurnedAwayWhenNoneOpens) {
  for (int c = 1; c <= 4; ++c) link.Hello(static_cast<uint64_t>(c));
  phones.Pump();
  int asked = 0;
  // The handler opens a fifth seat while Pump is still running, and the phone must get it in that
  // same Pump. With the handler gone, the sixth phone finds nothing and is closed.
  auto id = phones.seatWanted.Subscribe([&] {
    ++asked;
    seats.SetHumanSeats(seats.HumanSeats() + 1);
  });
  link.Hello(5);
  phones.Pump();
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(SeatOf(5), 4);
  phones.seatWanted.Unsubscribe(id);

  link.Hello(6);
  phones.Pump();
  EXPECT_FALSE(link.Last(6, "full").is_null());
  EXPECT_TRUE(link.WasClosed(6));
  EXPECT_EQ(phones.PhoneCount(), 5);
  EXPECT_EQ(seats.SeatOfDevice({DeviceKind::Remote, 6}), -1) << "no device of the turned-away phone stays behind";
}

TEST_F(Phones, NeverMorePhonesThanSeats) {
  seats.SetHumanSeats(SeatRegistry::kSeatCount);
  for (int c = 1; c <= 11; ++c) link.Hello(static_cast<uint64_t>(c));
  phones.Pump();
  // Seats go out in the order of the hellos: connection 1 gets seat 0 and connection 10 gets seat
  // 9, which leaves none for the eleventh.
  for (int c = 1; c <= 10; ++c) EXPECT_EQ(SeatOf(static_cast<uint64_t>(c)), c - 1);
  EXPECT_FALSE(link.Last(11, "full").is_null());
  EXPECT_TRUE(link.WasClosed(11));
  EXPECT_EQ(phones.PhoneCount(), PhoneSeats::kMaxPhones);
}

TEST_F(Phones, ADroppedPhoneKeepsItsSeatForAMinuteWhileTheKeyPressesIt) {
  link.Hello(1);
  link.Hello(2);
  phones.Pump();
  const std::string token = TokenOf(2);
  link.Drop(2);
  phones.Pump();
  EXPECT_FALSE(phones.SeatHasPhone(1));
  EXPECT_EQ(seats.SeatOfKey(Key::R), 1) << "the seat plays with its key meanwhile";
  EXPECT_TRUE(seats.PressScreenButton(1, 0.0)) << "and with its on-screen button";
  // Seat 0 has a phone and seat 1 is kept, so the pad gets seat 2 and the next new phone seat 3.
  seats.Connect({DeviceKind::Gamepad, 3});
  EXPECT_EQ(seats.SeatOfDevice({DeviceKind::Gamepad, 3}), 2) << "a new pad does not take the kept seat";
  link.Hello(3);  // a new phone neither
  phones.Pump();
  EXPECT_EQ(SeatOf(3), 3);

  // One second before the kept seat would lapse, the token still brings back the same seat and
  // stays the phone's token.
  link.nowSeconds += PhoneSeats::kKeepSeatSeconds - 1.0;
  link.Hello(4, token);  // the same phone, back on a new connection
  phones.Pump();
  EXPECT_EQ(SeatOf(4), 1);
  EXPECT_EQ(TokenOf(4), token);
  EXPECT_EQ(seats.SeatOfKey(Key::R), -1);
  EXPECT_TRUE(phones.SeatHasPhone(1));
}

TEST_F(Phones, APhoneAwayForMoreThanAMinuteGivesItsSeatUpForGood) {
  link.Hello(1);
  phones.Pump();
  const std::string token = TokenOf(1);
  link.Drop(1);
  phones.Pump();
  link.nowSeconds += PhoneSeats::kKeepSeatSeconds + 0.5;
  phones.Pump();
  EXPECT_EQ(phones.PhoneCount(), 0);
  EXPECT_FALSE(seats.DeviceOfSeat(0).has_value());
  EXPECT_EQ(seats.SeatOfKey(Key::Q), 0);

  link.Hello(2, token);  // too late: the old token wins nothing, the phone joins anew
  phones.Pump();
  EXPECT_EQ(SeatOf(2), 0);
  EXPECT_NE(TokenOf(2), token);
}

TEST_F(Phones, APhoneThatGoesSilentIsClosedAndCountsAsAway) {
  link.Hello(1);
  phones.Pump();
  // The silence is counted from the last message, not from the hello. At the second check the
  // hello is two limits less a second old, but the ping only half a second less than one limit.
  // One more second puts the ping half a second over.
  link.nowSeconds += PhoneSeats::kSilentSeconds - 0.5;
  link.Ping(1);
  phones.Pump();
  link.nowSeconds += PhoneSeats::kSilentSeconds - 0.5;
  phones.Pump();
  EXPECT_FALSE(link.WasClosed(1)) << "a ping keeps it";
  link.nowSeconds += 1.0;
  phones.Pump();
  EXPECT_TRUE(link.WasClosed(1));
  EXPECT_FALSE(phones.SeatHasPhone(0));
  EXPECT_EQ(seats.SeatOfKey(Key::Q), 0);
  link.Press(1);  // a late message of the closed socket changes nothing
  phones.Pump();
  EXPECT_TRUE(Deliver().empty());
}

TEST_F(Phones, ANewerPageOfTheSamePhoneReplacesTheOlderSoASeatHasOneConnection) {
  link.Hello(1);
  phones.Pump();
  link.Hello(2, TokenOf(1));  // a reload, whose old socket has not closed yet
  phones.Pump();
  EXPECT_FALSE(link.Last(1, "replaced").is_null());
  EXPECT_TRUE(link.WasClosed(1));
  EXPECT_EQ(SeatOf(2), 0);
  EXPECT_EQ(phones.PhoneCount(), 1);
  link.Press(1);
  link.Press(2);
  phones.Pump();
  const std::vector<SeatPress> heard = Deliver();
  ASSERT_EQ(heard.size(), 1u) << "only the newer page presses";
  EXPECT_EQ(heard[0].seat, 0);
}

TEST_F(Phones, PressesBeforeAHelloOrFromStrangersPressNothing) {
  link.Press(9);
  // An unknown token is no error: the phone is seated like a new one and gets a token of its own.
  link.Hello(1, "0123456789abcdef0123456789abcdef");  // a token nobody was given
  phones.Pump();
  EXPECT_TRUE(Deliver().empty());
  EXPECT_EQ(SeatOf(1), 0);
  EXPECT_NE(TokenOf(1), "0123456789abcdef0123456789abcdef");
}

TEST_F(Phones, EveryPhoneHearsItsSeatsLookAndScoreWhenTheyChange) {
  phones.SetSeatLook(0, {"P1", "#FF4D4D", 0});
  link.Hello(1);
  phones.Pump();
  const nlohmann::json first = link.Last(1, "seat");
  EXPECT_EQ(first.value("label", ""), "P1");
  EXPECT_EQ(first.value("color", ""), "#FF4D4D");
  // The count of all messages to the phone is compared, so a repeated message of any kind would
  // fail, not just a repeated seat.
  const size_t before = link.To(1).size();
  phones.Pump();
  EXPECT_EQ(link.To(1).size(), before) << "nothing new, nothing sent";
  phones.SetSeatLook(0, {"P1", "#FF4D4D", 3});
  phones.Pump();
  EXPECT_EQ(link.Last(1, "seat").value("score", -1), 3);

  seats.SetHumanSeats(0);  // the menu takes the human seats away: the phone waits
  phones.Pump();
  EXPECT_EQ(SeatOf(1), -1);
}

TEST_F(Phones, RefusedInputIsSummedUpInAnErrorLineNowAndThen) {
  link.stats.floodDropped = 40;
  link.stats.wrongJoinCode = 2;
  phones.Pump();
  EXPECT_EQ(log.CapturedTexts(LogLevel::Error),
            (std::vector<std::string>{"phones: refused 2 with a wrong join code, 40 messages over a phone's rate"}));
  // The counters run on and the line tells what came since the last one: 90 - 40 gives 50, and the
  // unchanged wrong codes are left out. The 50 are held back at first, not lost, and come once the
  // interval is over.
  link.stats.floodDropped = 90;
  link.nowSeconds += 0.5;
  phones.Pump();
  EXPECT_EQ(log.CapturedTexts(LogLevel::Error).size(), 1u) << "not more often than every couple of seconds";
  link.nowSeconds += PhoneSeats::kRefusalLogSeconds;
  phones.Pump();
  EXPECT_EQ(log.CapturedTexts(LogLevel::Error).back(), "phones: refused 50 messages over a phone's rate");
}

TEST_F(Phones, DetachingGivesEverySeatBack) {
  link.Hello(1);
  phones.Pump();
  phones.Attach(nullptr, {});
  EXPECT_FALSE(phones.Active());
  EXPECT_EQ(phones.PhoneCount(), 0);
  EXPECT_EQ(seats.SeatOfKey(Key::Q), 0);
}

}  // namespace
}  // namespace engine::remote
