/*
 * Puts phones on a scripted link in front of a level and of the menu, and checks which seat each
 * one gets and how the line-up grows. A Hello is handled in a later runtime step, and the answer
 * is read back as the last message of one kind for that connection. The player count lives in
 * PlayerCountManager, in the stored preference and in the seat registry, and the tests check that
 * these follow a new seat. A level waiting for its ready press reloads for the larger line-up,
 * while a running match keeps its scene.
 */
#include "game/match/PhoneControllers.h"

#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/input/SeatRegistry.h"
#include "engine/remote/PhoneSeats.h"
#include "engine/remote/ScriptedPhoneLink.h"
#include "engine/render/TextLabel.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerControlButton.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "game/match/ReadyButton.h"
#include "game/match/StatisticsManager.h"
#include "game/menu/ColorManager.h"
#include "game/menu/MenuSeatCheck.h"
#include "game/menu/PhoneJoinCard.h"
#include "game/menu/PlayerSelection.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

constexpr float kFrameSeconds = 0.02f;

// The hall with two people and eight bots, waiting for its ready press, and
// phones on a scripted link.
struct PhonesInALevel : ::testing::Test {
  engine::Runtime rt;
  engine::remote::ScriptedPhoneLink link;

  PhonesInALevel() {
    rt.log().SetEchoToStderr(false);
    // A fixed seed gives the level the same random choices in each run.
    rt.random().Seed(5);
    content::RegisterLevels(rt);
    rt.phones().Attach(&link, {"http://192.168.1.20:7780/ABCD2345/", 0, {}});
    rt.LoadSceneNow(content::LevelSceneName("hall"));
    PlayerCountManager::instance->playerCount = 2;
    PlayerCountManager::instance->minPlayersBotFillCount = 10;
    WaitForLineUp();
  }
  void WaitForLineUp() {
    // A regroup reloads the level, so wait for its new spawn to finish too.
    EXPECT_TRUE(rt.StepUntil([&] { return content::InitialSpawnFinished(rt); }, 10.0f, kFrameSeconds));
  }
  // Answers null when no character has the seat. A regroup reloads the level and its characters,
  // so look the character up again afterwards instead of keeping the pointer.
  PlayerMovement* CharacterOf(int seat) {
    for (PlayerMovement* c : rt.FindAll<PlayerMovement>()) {
      if (c->playerID == seat) return c;
    }
    return nullptr;
  }
  // The connection must already have had a seat message, since value() throws on a null document.
  // The fallback of -99 is no seat number, so a message without the field cannot pass for a seat.
  int SeatOf(uint64_t connection) const { return link.Last(connection, "seat").value("seat", -99); }
};

TEST_F(PhonesInALevel, APhoneWithoutAFreeSeatOpensOneAndTheWaitingLevelSetsItselfUpAgain) {
  int loads = 0;
  // Subscribed after the fixture has loaded the level, so only reloads are counted.
  rt.sceneLoaded.Subscribe([&](const std::string&) { ++loads; });
  link.Hello(1);
  link.Hello(2);
  // The line-up has two human seats, 0 and 1, which the first two phones take. The third finds
  // none free and opens seat 2.
  link.Hello(3);
  rt.Step(kFrameSeconds);
  EXPECT_EQ(SeatOf(1), 0);
  EXPECT_EQ(SeatOf(2), 1);
  EXPECT_EQ(SeatOf(3), 2);
  EXPECT_EQ(PlayerCountManager::instance->playerCount, 3);
  EXPECT_EQ(rt.preferences().GetInt("PlayerCount", 0), 3);

  // The count grows at once but the reload comes later. Waiting for it first matters, because the
  // old level's spawn has already finished and WaitForLineUp would return straight away.
  ASSERT_TRUE(rt.StepUntil([&] { return loads == 1; }, 3.0f, kFrameSeconds));
  WaitForLineUp();
  PlayerMovement* third = CharacterOf(2);
  ASSERT_NE(third, nullptr);
  EXPECT_FALSE(third->isBot) << "the new seat plays as a person";
  for (PlayerControlButton* button : rt.FindAll<PlayerControlButton>()) {
    if (button->controlID == 2) {
      EXPECT_EQ(button->myPlayer.get(), third);
    }
  }
  EXPECT_EQ(rt.seats().DeviceOfSeat(2)->kind, engine::DeviceKind::Remote);
  bool saysPhone = false;
  for (engine::TextLabel* label : rt.FindAll<engine::TextLabel>()) {
    if (label->entity().name == "KeyLabel" && label->text == "Phone") saysPhone = true;
  }
  EXPECT_TRUE(saysPhone) << "the seat's button shows that a phone holds it";
}

TEST_F(PhonesInALevel, TheLineUpGrowsWithinTenAndAnEleventhPhoneIsTurnedAway) {
  PlayerCountManager::instance->playerCount = 8;
  // Both counts are raised to eight together. Phones 1 to 8 then find a human seat waiting, 9 and
  // 10 open the last two, and 11 is told that the match is full.
  rt.seats().SetHumanSeats(8);
  for (uint64_t c = 1; c <= 11; ++c) link.Hello(c);
  rt.Step(kFrameSeconds);
  EXPECT_EQ(PlayerCountManager::instance->playerCount, kMaxSeats);
  for (uint64_t c = 1; c <= 10; ++c) EXPECT_EQ(SeatOf(c), static_cast<int>(c) - 1);
  EXPECT_FALSE(link.Last(11, "full").is_null());
}

TEST_F(PhonesInALevel, ARunningMatchKeepsItsLineUp) {
  // Ready is pressed before the first phone arrives, so the new seat meets a match that is already
  // running.
  rt.FindFirst<ReadyButton>()->SetReady();
  rt.Step(kFrameSeconds);
  int loads = 0;
  rt.sceneLoaded.Subscribe([&](const std::string&) { ++loads; });
  link.Hello(1);
  link.Hello(2);
  link.Hello(3);
  // A hundred frames are two seconds, time enough to show that the grown count brings no reload
  // with it.
  rt.StepFrames(100, kFrameSeconds);
  EXPECT_EQ(PlayerCountManager::instance->playerCount, 3) << "the seat is the phone's from the next match on";
  EXPECT_EQ(loads, 0);
}

TEST_F(PhonesInALevel, APhoneHearsItsSeatsLabelColourAndScore) {
  link.Hello(1);
  rt.Step(kFrameSeconds);
  rt.Step(kFrameSeconds);
  const nlohmann::json seat = link.Last(1, "seat");
  EXPECT_EQ(seat.value("label", ""), "P1");
  EXPECT_EQ(seat.value("color", ""), "#FF4D4D");
  EXPECT_EQ(seat.value("score", -1), 0);
  // The new score reaches the phone inside a fresh seat message, which is read after two frames.
  StatisticsManager::Instance->playerScores[0] = 7;
  rt.Step(kFrameSeconds);
  rt.Step(kFrameSeconds);
  EXPECT_EQ(link.Last(1, "seat").value("score", -1), 7);
}

// The menu with phones on a scripted link, its line-up stored at `players`.
struct PhonesInTheMenu {
  MenuFixture menu;
  engine::remote::ScriptedPhoneLink link;

  explicit PhonesInTheMenu(int players) {
    // The count is stored and the link attached before the menu opens, so it starts with this
    // line-up and with phones able to join.
    menu.prefs().SetInt("PlayerCount", players);
    menu.runtime.phones().Attach(&link, {"http://192.168.1.20:7780/ABCD2345/", 0, {}});
    menu.OpenMenuAndRun();
  }
  // A frame, the phones in `pinging` pinging first as the page does.
  void Frame(const std::vector<uint64_t>& pinging = {}) {
    for (uint64_t c : pinging) link.Ping(c);
    menu.runtime.Step(MenuFixture::kFrameSeconds);
  }
  int SeatOf(uint64_t connection) const {
    // A phone that was turned away has no seat message. The null check answers -99 for it, where
    // value() would throw.
    const nlohmann::json seat = link.Last(connection, "seat");
    return seat.is_null() ? -99 : seat.value("seat", -99);
  }
  std::string TokenOf(uint64_t connection) const {
    const nlohmann::json welcome = link.Last(connection, "welcome");
    return welcome.is_null() ? "" : welcome.value("token", "");
  }
  // What the seat's place under its figure says under the name.
  std::string KeyUnder(int seat) {
    // The seat checks are searched anew on each call, and "?" comes back when none with a label
    // belongs to the seat.
    for (MenuSeatCheck* check : menu.runtime.FindAll<MenuSeatCheck>()) {
      if (check->seat == seat && check->keyLabel) return check->keyLabel->text;
    }
    return "?";
  }
};

TEST(PhonesInTheMenu, APhoneFindingEveryHumanSeatTakenGrowsTheLineUpWithinTen) {
  struct Case {
    int storedPlayers;
    int phones;
    int playersAfter;
    int turnedAway;
  };
  // One phone fits the single stored seat, and three phones stretch two seats to three. Eleven
  // phones stretch eight seats to ten and leave one outside, while two phones leave a full line-up
  // of ten as it is.
  for (const Case& c : {Case{1, 1, 1, 0}, Case{2, 3, 3, 0}, Case{8, 11, 10, 1}, Case{10, 2, 10, 0}}) {
    SCOPED_TRACE("stored " + std::to_string(c.storedPlayers) + ", phones " + std::to_string(c.phones));
    PhonesInTheMenu t(c.storedPlayers);
    for (int p = 1; p <= c.phones; ++p) t.link.Hello(static_cast<uint64_t>(p));
    t.menu.Run(2.0f);  // the figures' entrance
    int seated = 0;
    for (int p = 1; p <= c.phones; ++p) {
      // Connections count from 1 and seats from 0, so phone p belongs on seat p - 1. A phone
      // turned away answers -99 and is not counted.
      if (t.SeatOf(static_cast<uint64_t>(p)) == p - 1) ++seated;
    }
    EXPECT_EQ(seated, c.phones - c.turnedAway) << "each phone takes the next free human seat";
    if (c.turnedAway > 0) {
      EXPECT_FALSE(t.link.Last(static_cast<uint64_t>(c.phones), "full").is_null());
    }
    const PlayerSelection& lineUp = *t.menu.runtime.FindFirst<PlayerSelection>();
    EXPECT_EQ(lineUp.playerCount, c.playersAfter);
    EXPECT_EQ(t.menu.Text("PlayerCountText"), std::to_string(c.playersAfter) + (c.playersAfter == 1 ? " Player" : " Players"));
    EXPECT_EQ(t.menu.prefs().GetInt("PlayerCount", 0), c.playersAfter);
    EXPECT_EQ(PlayerCountManager::instance->playerCount, c.playersAfter);
    EXPECT_EQ(t.menu.runtime.seats().HumanSeats(), c.playersAfter) << "the menu's seat check keeps the grown count";
    // With eleven phones this is min(11, 10) - 1 = 9, the last seat, because the phone turned away
    // has no figure to check.
    const int newest = std::min(c.phones, kMaxSeats) - 1;
    EXPECT_EQ(PlayerSelection::ShownAs(newest, lineUp.playerCount, false, 0), PlayerSelection::SeatShown::Human);
    EXPECT_EQ(t.menu.Body(newest), ColorManager::instance->GetPlayerColor(newest)) << "the phone's figure wears its seat's colour";
    EXPECT_EQ(t.KeyUnder(newest), "Phone") << "and says a phone holds it";
  }
}

TEST(PhonesInTheMenu, APhoneBackWithinAMinuteHasItsSeatAndTheLineUpDoesNotGrowAgain) {
  PhonesInTheMenu t(1);
  t.link.Hello(1);
  t.link.Hello(2);
  t.Frame();
  ASSERT_EQ(t.SeatOf(2), 1);
  ASSERT_EQ(t.menu.runtime.FindFirst<PlayerSelection>()->playerCount, 2);
  // The token is what lets the phone claim its old seat later under another connection number.
  const std::string token = t.TokenOf(2);
  t.link.Drop(2);
  t.Frame({1});
  EXPECT_EQ(t.KeyUnder(1), "R") << "the seat plays with its key while the phone is away";

  // Fifty-nine seconds on, the first phone pinging all the while.
  for (int second = 0; second < 59; ++second) {
    // The link's clock is moved by hand, one second a turn, and 59 turns stop just short of the
    // minute. Phone 1 pings in each turn to stay connected.
    t.link.nowSeconds += 1.0;
    t.Frame({1});
  }
  // Connection 3 is new, but it brings the token of connection 2 and so gets seat 1 back. The seat
  // follows the token, and the line-up stays at two.
  t.link.Hello(3, token);
  t.Frame({1});
  EXPECT_EQ(t.SeatOf(3), 1);
  EXPECT_EQ(t.KeyUnder(1), "Phone");
  EXPECT_EQ(t.menu.runtime.FindFirst<PlayerSelection>()->playerCount, 2);
  EXPECT_EQ(t.menu.prefs().GetInt("PlayerCount", 0), 2);

  t.link.Hello(4);  // a new phone still grows the line-up by its own seat
  t.Frame({1, 3});
  EXPECT_EQ(t.SeatOf(4), 2);
  EXPECT_EQ(t.menu.runtime.FindFirst<PlayerSelection>()->playerCount, 3);
}

TEST(PhonesInTheMenu, TheMenuShowsWhereToJoinOnlyWhilePhonesCan) {
  PhonesInTheMenu t(2);
  PhoneJoinCard* card = t.menu.runtime.FindFirst<PhoneJoinCard>();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->content->ActiveSelf());
  // The address given to Attach is shown in two parts: host and port without the scheme, then the
  // path without its closing slash.
  EXPECT_EQ(card->hostLabel->text, "192.168.1.20:7780");
  EXPECT_EQ(card->codeLabel->text, "/ABCD2345");
  // Attaching no link ends joining. The next frame hides the card's content, while the card itself
  // stays and can still be asked.
  t.menu.runtime.phones().Attach(nullptr, {});
  t.Frame();
  EXPECT_FALSE(card->content->ActiveSelf());
}

}  // namespace
}  // namespace game
