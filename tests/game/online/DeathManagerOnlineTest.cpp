/*
 * Covers the online match rules: when a bot is added, who runs that check, how scores and lives
 * are kept, and how a match ends. The rule itself is tested as plain static functions, the master
 * client's part with two devices in a room, and the rest in an offline scene. Calls that arrive as
 * messages return a verdict, and a refused one must leave the tables alone.
 */
#include "game/online/DeathManagerOnline.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/online/OfflineScene.h"
#include "game/online/OnlineRig.h"
#include "game/online/PlayerCountManagerOnline.h"

namespace game {
namespace {

TEST(DeathManagerOnline, TheBotCheckFillsAThinRoomAndSometimesAQuietOne) {
  struct Case {
    int humans;
    int bots;
    bool always;     // whatever the roll
    bool sometimes;  // with a roll under 10
  };
  // The split matters, not just the total: 4 humans and 3 bots always get another bot, but 3 and 4
  // only on a low roll. At eight in the room, 3 and 5 may still get one, while 4 and 4 or 2 and 6
  // do not.
  const Case cases[] = {
      {4, 3, true, true},   {0, 0, true, true},   {3, 4, false, true},  {4, 4, false, false},
      {5, 3, false, false}, {1, 6, false, false}, {3, 5, false, true},  {2, 6, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DeathManagerOnline::RoomIsThin(c.humans, c.bots), c.always) << c.humans << " humans, " << c.bots;
    const int roll = c.always ? -1 : 0;
    EXPECT_EQ(DeathManagerOnline::BotCheckAddsBot(c.humans, c.bots, roll), c.sometimes) << c.humans << ", " << c.bots;
    if (!c.always) {
      // Rolls 10 and 9 pin the edge: 10 adds no bot, and 9 adds one wherever a roll of 0 does.
      EXPECT_TRUE(!DeathManagerOnline::BotCheckAddsBot(c.humans, c.bots, 10)) << c.humans << ", " << c.bots;
      EXPECT_EQ(DeathManagerOnline::BotCheckAddsBot(c.humans, c.bots, 9), c.sometimes);
    }
  }
}

TEST(DeathManagerOnline, OnlyTheMasterClientRunsTheBotCheckEveryTwoSeconds) {
  OnlineRig rig;
  OnlineDevice& a = rig.AddDevice();
  {
    engine::Runtime::Scope scope(a.runtime);
    // The scope makes the instance that of device a, since each device has its own runtime.
    PlayerCountManagerOnline::instance->botEnabled = false;  // checks count, no bot comes
  }
  // Device a has to be settled in the room before b joins, so that a is the master client.
  ASSERT_TRUE(rig.StepUntil([&] { return a.Own() != nullptr; }, 10.0f));
  OnlineDevice& b = rig.JoinedDevice();
  const int aBefore = a.Match()->decreasingBotID;
  const int bBefore = b.Match()->decreasingBotID;
  // Long enough for two checks two seconds apart. Each check takes one bot ID, so a's counter
  // drops by 2 although no bot is created.
  rig.Seconds(4.1f);
  // Two humans, no bots: a thin room gets a bot at every check.
  EXPECT_EQ(a.Match()->decreasingBotID, aBefore - 2);
  EXPECT_EQ(b.Match()->decreasingBotID, bBefore);
  EXPECT_TRUE(a.Bots().empty());
}

TEST(DeathManagerOnline, TablesKeepTenSeatsAndLabelsShowScoreAndLives) {
  OfflineScene scene;
  DeathManagerOnline& match = *scene.match;
  scene.Character(2);
  scene.Frames(2);
  ASSERT_EQ(match.livesLeft.size(), 10u);
  EXPECT_EQ(match.RPCRefreshPlayerLives(2), net::kAccepted);
  // A label is the score followed by the lives in brackets. Scoring 3 and 1 and losing a life
  // turns 0(3) into 4(2), and the life added after that makes it 4(3).
  EXPECT_EQ(scene.LabelText(2), "0(3)");
  match.RPCIncreasePlayerScore(2, 3);
  match.RPCIncreasePlayerScore(2, 1);
  match.RPCIncreasePlayerScore(-4, 3);  // a bot scores nothing
  EXPECT_EQ(match.RPCDecreasePlayerLife(2), net::kAccepted);
  EXPECT_EQ(scene.LabelText(2), "4(2)");
  match.AddPlayerLife(2, 1);
  match.AddPlayerLife(-1, 1);
  EXPECT_EQ(scene.LabelText(2), "4(3)");
  // Seats outside 0 to 9 read as zero lives, without an error.
  EXPECT_EQ(match.GetPlayerLives(-1), 0);
  EXPECT_EQ(match.GetPlayerLives(10), 0);
  EXPECT_EQ(match.GetPlayerLives(2), 3);

  // A seat with no character shows nothing after the next refresh.
  match.playerScores[5] = 9;
  // The score was written straight into the table, so the labels have to be refreshed by a call.
  match.UpdatePlayerScores();
  EXPECT_EQ(scene.LabelText(5), "");

  // Refused, and nothing changes.
  const std::vector<int> lives = match.livesLeft;
  for (const int seat : {-1, 10, 1 << 30}) {
    EXPECT_NE(match.RPCDecreasePlayerLife(seat), net::kAccepted);
    EXPECT_NE(match.RPCRefreshPlayerLives(seat), net::kAccepted);
  }
  // Tables of 9 and 11 entries sit on either side of the only size accepted, 10.
  EXPECT_NE(match.RPCSetPlayerLives(std::vector<int>(9, 1)), net::kAccepted);
  EXPECT_NE(match.RPCSetPlayerScores(std::vector<int>(11, 1)), net::kAccepted);
  EXPECT_EQ(match.livesLeft, lives);

  EXPECT_EQ(match.RPCSetPlayerLives({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), net::kAccepted);
  EXPECT_THAT(scene.runtime.log().CapturedTexts(engine::LogLevel::Info),
              ::testing::Contains("lives: [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]"));
}

TEST(DeathManagerOnline, EndGameStopsEveryCharacterAndEveryBot) {
  OfflineScene scene;
  PlayerMovementOnline& human = scene.Character(0, {-10.0f, 5.0f});
  // Created as a bot, with -1 where the human has its seat number.
  PlayerMovementOnline& bot = scene.Character(-1, {10.0f, 5.0f}, true);
  scene.Frames(2);
  scene.match->EndGame();
  for (const PlayerMovementOnline* c : {&human, &bot}) {
    EXPECT_TRUE(c->isDead);
    // EndGame leaves canMove true, so isDead is what marks the character as stopped.
    EXPECT_TRUE(c->canMove);
  }
  EXPECT_FALSE(bot.entity().GetComponent<BotMovement_Online>()->IsEnabled());
  // Without a fall, a character that does not run stays put.
  human.gravity = 0.0f;
  // With the fall switched off, only a run could still move the character during the frames below.
  human.gravityMoveSpeed = 0.0f;
  const engine::Vec3 at = human.transform().Position();
  scene.Frames(25);
  EXPECT_LT(engine::Distance(human.transform().Position(), at), 1e-4f);
}

}  // namespace
}  // namespace game
