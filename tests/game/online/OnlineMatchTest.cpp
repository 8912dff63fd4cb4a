// Online matches between several copies of the game and a room service on
// loopback, each copy a runtime of its own stepped by hand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/render/TextLabel.h"
#include "game/online/OnlineRig.h"
#include "game/online/PlayerControlButtonOnline.h"
#include "game/online/PlayerScoreTextOnline.h"

namespace game {
namespace {

using ::testing::Each;
using ::testing::Lt;

TEST(OnlineMatch, TheFirstDeviceCreatesTheRoomFillsItWithBotsAndTakesSeatZero) {
  OnlineRig rig;
  OnlineDevice& a = rig.AddDevice();
  ASSERT_TRUE(rig.StepUntil([&] { return a.Session().InRoom(); }, 10.0f));
  EXPECT_TRUE(a.Session().IsMasterClient());
  ASSERT_TRUE(rig.StepUntil([&] { return a.Own() != nullptr && a.Own()->playerID == 0; }, 3.0f));
  rig.Seconds(0.5f);

  const std::vector<PlayerMovementOnline*> bots = a.Bots();
  EXPECT_GE(bots.size(), 8u);
  EXPECT_LE(bots.size(), 10u);
  std::set<int> botIds;
  for (const PlayerMovementOnline* bot : bots) botIds.insert(bot->playerID);
  EXPECT_EQ(botIds.size(), bots.size());
  EXPECT_THAT(botIds, Each(Lt(0)));
  EXPECT_EQ(a.Match()->livesLeft[0], 3);
  EXPECT_EQ(a.Match()->playerScores[0], 0);
}

TEST(OnlineMatch, ALateJoinerSeesTheSameCharactersSeatsLivesAndScores) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice();
  rig.Seconds(1.0f);
  // Some history before the second device comes: a life lost and points won.
  {
    engine::Runtime::Scope scope(a.runtime);
    a.Match()->DecreasePlayerLife(0);
    a.Match()->RPCIncreasePlayerScore(0, 3);
  }
  OnlineDevice& b = rig.JoinedDevice();
  EXPECT_EQ(b.Own()->playerID, 1);
  rig.Seconds(0.5f);

  EXPECT_EQ(b.CharacterViews(), a.CharacterViews());
  for (PlayerMovementOnline* mine : a.All<PlayerMovementOnline>()) {
    const PlayerMovementOnline* theirs = b.ByView(mine->View()->viewId);
    ASSERT_NE(theirs, nullptr);
    EXPECT_EQ(theirs->playerID, mine->playerID);
    EXPECT_EQ(theirs->IsBot(), mine->IsBot());
  }
  EXPECT_EQ(b.Match()->livesLeft, a.Match()->livesLeft);
  EXPECT_EQ(b.Match()->playerScores, a.Match()->playerScores);
  EXPECT_EQ(a.Match()->livesLeft[0], 2);
  EXPECT_EQ(a.Match()->livesLeft[1], 3);
  EXPECT_EQ(a.Match()->playerScores[0], 3);
  EXPECT_EQ(b.ErrorsContaining("refused"), 0u);
}

}  // namespace
}  // namespace game
