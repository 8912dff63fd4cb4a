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
  PlayerMovement* CharacterOf(int seat) {
    for (PlayerMovement* c : rt.FindAll<PlayerMovement>()) {
      if (c->playerID == seat) return c;
    }
    return nullptr;
  }
  int SeatOf(uint64_t connection) const { return link.Last(connection, "seat").value("seat", -99); }
};

TEST_F(PhonesInALevel, APhoneWithoutAFreeSeatOpensOneAndTheWaitingLevelSetsItselfUpAgain) {
  int loads = 0;
  rt.sceneLoaded.Subscribe([&](const std::string&) { ++loads; });
  link.Hello(1);
  link.Hello(2);
  link.Hello(3);
  rt.Step(kFrameSeconds);
  EXPECT_EQ(SeatOf(1), 0);
  EXPECT_EQ(SeatOf(2), 1);
  EXPECT_EQ(SeatOf(3), 2);
  EXPECT_EQ(PlayerCountManager::instance->playerCount, 3);
  EXPECT_EQ(rt.preferences().GetInt("PlayerCount", 0), 3);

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
  rt.seats().SetHumanSeats(8);
  for (uint64_t c = 1; c <= 11; ++c) link.Hello(c);
  rt.Step(kFrameSeconds);
  EXPECT_EQ(PlayerCountManager::instance->playerCount, kMaxSeats);
  for (uint64_t c = 1; c <= 10; ++c) EXPECT_EQ(SeatOf(c), static_cast<int>(c) - 1);
  EXPECT_FALSE(link.Last(11, "full").is_null());
}

TEST_F(PhonesInALevel, ARunningMatchKeepsItsLineUp) {
  rt.FindFirst<ReadyButton>()->SetReady();
  rt.Step(kFrameSeconds);
  int loads = 0;
  rt.sceneLoaded.Subscribe([&](const std::string&) { ++loads; });
  link.Hello(1);
  link.Hello(2);
  link.Hello(3);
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
  StatisticsManager::Instance->playerScores[0] = 7;
  rt.Step(kFrameSeconds);
  rt.Step(kFrameSeconds);
  EXPECT_EQ(link.Last(1, "seat").value("score", -1), 7);
}

}  // namespace
}  // namespace game
