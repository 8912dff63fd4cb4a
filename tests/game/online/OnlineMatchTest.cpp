// Online matches between several copies of the game and a room service on
// loopback, each copy a runtime of its own stepped by hand.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/render/TextLabel.h"
#include "engine/ui/Button.h"
#include "game/match/PlayerMovement.h"
#include "game/match/StainBubble.h"
#include "game/online/PlayerColorOnline.h"
#include "engine/render/SpriteRenderer.h"
#include "game/online/NetworkLeaveRoom.h"
#include "game/online/OnlineRig.h"
#include "game/online/PlayerKillAreaOnline.h"
#include "game/online/PlayerControlButtonOnline.h"
#include "game/online/PlayerScoreTextOnline.h"
#include "game/services/AdsManager.h"
#include "services/ads/HouseAds.h"

namespace game {
namespace {

using ::testing::Each;
using ::testing::Lt;

TEST(OnlineMatch, TheFirstDeviceCreatesTheRoomFillsItWithBotsAndTakesSeatZero) {
  OnlineRig rig;
  OnlineDevice& a = rig.AddDevice();
  ASSERT_TRUE(rig.StepUntil([&] { return a.Session().InRoom(); }, 10.0f));
  EXPECT_TRUE(a.Session().IsMasterClient());
  // The character can exist before its seat number has arrived, so the wait asks for both.
  ASSERT_TRUE(rig.StepUntil([&] { return a.Own() != nullptr && a.Own()->playerID == 0; }, 3.0f));
  rig.Seconds(0.5f);

  const std::vector<PlayerMovementOnline*> bots = a.Bots();
  EXPECT_GE(bots.size(), 8u);
  EXPECT_LE(bots.size(), 10u);
  // A set drops duplicates, so equal sizes prove that no two bots share an id. The ids must also
  // be negative, which keeps them apart from the human seats that start at 0.
  std::set<int> botIds;
  for (const PlayerMovementOnline* bot : bots) botIds.insert(bot->playerID);
  EXPECT_EQ(botIds.size(), bots.size());
  EXPECT_THAT(botIds, Each(Lt(0)));
  EXPECT_EQ(a.Match()->livesLeft[0], 3);
  EXPECT_EQ(a.Match()->playerScores[0], 0);
}

TEST(OnlineMatch, ALateJoinerSeesTheSameCharactersSeatsLivesAndScores) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice(true);  // no catches but the one below
  rig.Seconds(1.0f);
  // Some history before the second device comes: a life lost and points won.
  {
    engine::Runtime::Scope scope(a.runtime);
    // The history is made on the master client before b exists, so b cannot have heard these
    // changes as they happened and must be given the totals when it joins.
    a.Match()->DecreasePlayerLife(0);
    a.Match()->RPCIncreasePlayerScore(0, 3);
  }
  OnlineDevice& b = rig.JoinedDevice();
  EXPECT_EQ(b.Own()->playerID, 1);
  rig.Seconds(0.5f);

  // Both lists are sorted by view id, so the order in which a device created its characters does
  // not matter. With the lists equal, the loop over a's characters covers b's as well.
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
  // The newcomer starts with full lives on the master too, while seat 0 keeps its loss.
  EXPECT_EQ(a.Match()->livesLeft[1], 3);
  EXPECT_EQ(a.Match()->playerScores[0], 3);
  EXPECT_THAT(b.runtime.log().CapturedTexts(engine::LogLevel::Error), ::testing::IsEmpty());
}

// On the master client: a bot (the first one, or another) catches the
// character of a seat.
void BotCatches(OnlineDevice& master, int victimSeat, size_t bot = 0) {
  engine::Runtime::Scope scope(master.runtime);
  // The catch is started directly on the bot, so no colliders have to touch and it works on a
  // device with catchesOff set. at() throws if the master has too few bots.
  master.Bots().at(bot)->KillOtherPlayer(victimSeat, true);
}

TEST(OnlineMatch, OnlyTheMasterClientDecidesCatchesAndEveryDevicePlaysThem) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice();
  OnlineDevice& b = rig.JoinedDevice();
  RawMember& watcher = rig.AddMember();
  rig.Seconds(20.0f);

  // Left to play, every catch comes from the master client.
  ASSERT_GT(watcher.Count("RPCKillOtherPlayer"), 0u);
  for (const RawMember::Call& call : watcher.calls) {
    if (call.name == "RPCKillOtherPlayer") {
      EXPECT_EQ(call.sender, a.Session().LocalActor());
    }
  }
  rig.Seconds(2.0f);
  EXPECT_EQ(b.Match()->livesLeft, a.Match()->livesLeft);

  // A catching area touching a character on the other device starts nothing.
  a.catchesOff = true;
  b.catchesOff = true;
  // Switching the areas off does not stop a catch already under way. The pause lets such catches
  // finish before the count is taken.
  rig.Seconds(2.0f);
  const size_t catches = watcher.Count("RPCKillOtherPlayer");
  PlayerMovementOnline* mine = b.Own();
  for (PlayerMovementOnline* bot : b.Bots()) {
    // The bot has to be one that could be caught; with a held or dead one, the unchanged count
    // would say nothing about who may decide.
    if (!bot->isFree || bot->isDead) continue;
    engine::Runtime::Scope scope(b.runtime);
    auto* area = mine->myKillArea->GetComponent<PlayerKillAreaOnline>();
    // Calling the handler by hand makes the touch certain. The device is not the master client, so
    // nothing may be sent and its own character must not start a catch.
    area->OnTriggerEnter(*bot->entity().GetComponent<engine::CircleCollider>());
    break;
  }
  rig.Seconds(1.0f);
  EXPECT_EQ(watcher.Count("RPCKillOtherPlayer"), catches);
  EXPECT_FALSE(mine->isHittingSomeone);
}

TEST(OnlineMatch, ACaughtHumanLosesALifeHidesAndComesBackAtASpawnPointOnEveryDevice) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice(true);
  OnlineDevice& b = rig.JoinedDevice();
  rig.Seconds(1.0f);
  const int seat = b.Own()->playerID;
  // The character is a separate object on each device. The view id is what they share, so it is
  // looked up afresh on both sides at each stage.
  const net::ViewId view = b.Own()->View()->viewId;
  const int lives = a.Match()->livesLeft[static_cast<size_t>(seat)];

  BotCatches(a, seat);
  // A catch passes through stages: dead, then hidden with a life gone, then back in play. Each
  // wait asks for the same stage on both devices in the same round.
  ASSERT_TRUE(rig.StepUntil([&] { return a.ByView(view)->isDead && b.ByView(view)->isDead; }, 2.0f));
  // Its burst of paint is in its own colour.
  const std::vector<StainBubble*> bubbles = b.All<StainBubble>();
  ASSERT_FALSE(bubbles.empty());
  for (const StainBubble* bubble : bubbles) {
    EXPECT_EQ(bubble->entity().GetComponent<engine::SpriteRenderer>()->color,
              b.ByView(view)->entity().GetComponent<PlayerColorOnline>()->myColor);
  }
  ASSERT_TRUE(rig.StepUntil([&] { return a.ByView(view)->IsHidden() && b.ByView(view)->IsHidden(); }, 2.0f));
  EXPECT_EQ(a.Match()->livesLeft[static_cast<size_t>(seat)], lives - 1);
  EXPECT_EQ(b.Match()->livesLeft[static_cast<size_t>(seat)], lives - 1);
  // Out of the way (a broadcast still on its way may move it back for a moment).
  EXPECT_TRUE(rig.StepUntil([&] { return b.ByView(view)->transform().Position().x == 100.0f; }, 0.5f));

  // Coming back must undo what the catch and the run before it left behind: the flags, the
  // gravity, the speed and the collision layer.
  ASSERT_TRUE(rig.StepUntil([&] { return !a.ByView(view)->IsHidden() && !b.ByView(view)->IsHidden(); }, 4.0f));
  for (OnlineDevice* device : {&a, &b}) {
    const PlayerMovementOnline* back = device->ByView(view);
    EXPECT_TRUE(back->isFree);
    EXPECT_FALSE(back->isDead);
    EXPECT_FALSE(back->gravitySwitched);
    EXPECT_FLOAT_EQ(back->currentSpeed, back->normalSpeed);
    EXPECT_EQ(back->entity().Layer(), kRunningPlayerLayer);
  }
  // Both devices put it where the master client placed it.
  EXPECT_LT(engine::Distance(a.ByView(view)->transform().Position(), b.ByView(view)->transform().Position()), 0.5f);
  // The hidden character was parked at x = 100, so a value under 30 shows that it has really left
  // that place.
  EXPECT_LT(std::abs(b.ByView(view)->transform().Position().x), 30.0f);
}

TEST(OnlineMatch, ACatcherCaughtDuringItsCatchLosesItAndItsVictimRunsOnEverywhere) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice(true);
  OnlineDevice& b = rig.JoinedDevice(true);
  rig.Seconds(1.0f);
  const std::vector<PlayerMovementOnline*> bots = a.Bots();
  ASSERT_GE(bots.size(), 2u);
  PlayerMovementOnline& catcher = *b.Own();  // a human, so a completed catch would score
  const net::ViewId victim = bots[0]->View()->viewId;
  const int victimSeat = bots[0]->playerID;
  const int seat = catcher.playerID;
  const int lives = a.Match()->livesLeft[static_cast<size_t>(seat)];
  {
    engine::Runtime::Scope scope(a.runtime);
    // The catcher belongs to b, but the catch is started on a's copy of it, because catches are
    // decided on the master client.
    a.ByView(catcher.View()->viewId)->KillOtherPlayer(victimSeat, false);
  }
  // b must see the victim held first; otherwise the final check that it is free could pass without
  // the catch ever having reached b.
  ASSERT_TRUE(rig.StepUntil([&] { return !b.ByView(victim)->isFree; }, 1.0f));
  // This lands in the middle of the first catch: the victim is already held, but the catch has not
  // yet completed.
  rig.Seconds(0.3f);
  {
    engine::Runtime::Scope scope(a.runtime);
    bots[1]->KillOtherPlayer(seat, true);
  }
  rig.Seconds(2.0f);
  for (OnlineDevice* device : {&a, &b}) {
    const PlayerMovementOnline* rescued = device->ByView(victim);
    ASSERT_NE(rescued, nullptr);
    EXPECT_TRUE(rescued->isFree);
    EXPECT_FALSE(rescued->isDead);
    EXPECT_EQ(rescued->entity().Layer(), kRunningPlayerLayer);
    // A score of zero shows that the interrupted catch was not counted, while the catcher still
    // pays a life for being caught itself.
    EXPECT_EQ(device->Match()->playerScores[static_cast<size_t>(seat)], 0);
    EXPECT_EQ(device->Match()->livesLeft[static_cast<size_t>(seat)], lives - 1);
  }
}

TEST(OnlineMatch, TheMastersStateBroadcastNeverContradictsACatchItHasJustDecided) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice(true);
  OnlineDevice& b = rig.JoinedDevice(true);
  RawMember& watcher = rig.AddMember();
  rig.Seconds(0.5f);
  PlayerMovementOnline& victim = *a.ByView(b.Own()->View()->viewId);
  const net::ViewId view = victim.View()->viewId;
  // Forgetting the earlier calls makes the first speed update found below one that came after the
  // catch was ordered.
  watcher.calls.clear();
  // The broadcast and the catch are forced almost onto the same moment, where an update built from
  // old state would tell the others that the victim is still free.
  victim.sendSpeedUpdateT = 0.01f;  // due in the very next physics step
  BotCatches(a, victim.playerID);
  rig.Seconds(1.5f);
  // Only the first update matters here. Later ones could be right even if the first had
  // contradicted the catch.
  const RawMember::Call* first = nullptr;
  for (const RawMember::Call& call : watcher.calls) {
    if (call.viewId == view && call.name == "RPCSendSpeedUpdate") {
      first = &call;
      break;
    }
  }
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(std::get<bool>(first->args[2]));  // held, as the catch says
  EXPECT_TRUE(b.ByView(view)->isDead);
}

TEST(OnlineMatch, AJoinerHidesACharacterOutOfLivesButNotOneThatCameBack) {
  OnlineRig rig;
  OnlineDevice& a = rig.AddDevice();
  a.catchesOff = true;
  // The limit is set on each device before its character appears, because lives are handed out at
  // that point from the device's own setting.
  a.Match()->maxLives = 2;
  ASSERT_TRUE(rig.StepUntil([&] { return a.Own() != nullptr; }, 20.0f));
  OnlineDevice& b = rig.AddDevice();
  b.Match()->maxLives = 2;
  ASSERT_TRUE(rig.StepUntil([&] { return b.Own() && b.Own()->playerID >= 0; }, 20.0f));
  rig.Seconds(0.5f);
  const net::ViewId back = a.Own()->View()->viewId;
  const net::ViewId out = b.Own()->View()->viewId;
  // Two different bots make the catches, so that neither has to wait for the other to finish.
  BotCatches(a, a.Own()->playerID, 0);  // one life left: it comes back
  BotCatches(a, b.Own()->playerID, 1);
  ASSERT_TRUE(rig.StepUntil([&] { return a.ByView(back)->IsHidden() && a.ByView(out)->IsHidden(); }, 3.0f));
  // With two lives at the start, both characters survive their first catch. Seeing both return
  // means that the next catch takes b's last life.
  ASSERT_TRUE(rig.StepUntil([&] { return !a.ByView(back)->IsHidden() && !a.ByView(out)->IsHidden(); }, 3.0f));
  // Out of lives: caught once more.
  BotCatches(a, b.Own()->playerID, 2);
  ASSERT_TRUE(rig.StepUntil([&] { return a.Match()->GetPlayerLives(b.Own()->playerID) == 0 && a.ByView(out)->IsHidden(); },
                            4.0f));

  OnlineDevice& c = rig.AddDevice();
  c.Match()->maxLives = 2;
  ASSERT_TRUE(rig.StepUntil([&] { return c.ByView(back) && c.ByView(out); }, 10.0f));
  // The condition returns false on purpose, so StepUntil runs for its full 2.5 s and serves as a
  // watch. hidBack remembers even a single round of hiding, which a check at the end would miss.
  bool hidBack = false;
  rig.StepUntil(
      [&] {
        hidBack = hidBack || c.ByView(back)->IsHidden();
        return false;
      },
      2.5f);
  EXPECT_FALSE(hidBack);
  EXPECT_TRUE(c.ByView(out)->IsHidden());
}

TEST(OnlineMatch, APlayerOutOfLivesSeesTheScoreThenCountsDownBackToTheMenu) {
  OnlineRig rig;
  // Every device gives a new character the lives its own scene says.
  OnlineDevice& a = rig.AddDevice();
  a.catchesOff = true;
  a.Match()->maxLives = 1;
  ASSERT_TRUE(rig.StepUntil([&] { return a.Own() != nullptr; }, 20.0f));
  OnlineDevice& b = rig.AddDevice();
  b.Match()->maxLives = 1;
  ASSERT_TRUE(rig.StepUntil([&] { return b.Own() && b.Own()->playerID >= 0; }, 20.0f));
  rig.Seconds(1.0f);
  const int seat = b.Own()->playerID;
  const net::ViewId view = b.Own()->View()->viewId;
  // The character must be on its last life, so that one catch ends its match.
  ASSERT_EQ(b.Match()->livesLeft[static_cast<size_t>(seat)], 1);
  // The device's ad front, with house ads ready a second after they load.
  services::HouseAdSettings adSettings;
  adSettings.loadSeconds = 0.5f;
  auto ownedAds = std::make_unique<services::HouseAds>(b.runtime, adSettings, 11);
  // The reference is taken before ownership moves to the runtime. It stays usable because the
  // object itself does not move.
  services::HouseAds& ads = *ownedAds;
  b.runtime.AddService(std::move(ownedAds));
  b.runtime.CreateEntity("AdsManager").AddComponent<AdsManager>().interstitialID = "house-interstitial";
  // Loading takes 0.5 s, so an ad is ready before the match ends and cannot delay the timing
  // measured below.
  rig.Seconds(1.0f);

  BotCatches(a, seat);
  engine::Entity* endText = b.runtime.FindByName("EndscoreText");
  ASSERT_TRUE(rig.StepUntil([&] { return !endText->GetComponent<engine::TextLabel>()->text.empty(); }, 5.0f));
  EXPECT_EQ(endText->GetComponent<engine::TextLabel>()->text, "You scored 0 points!");

  EXPECT_TRUE(b.runtime.FindWithTag("EndscorePanel").front()->GetComponent<engine::Animator>()->GetBool("isOpen"));
  EXPECT_FALSE(b.runtime.FindFirst<PlayerControlButtonOnline>()->myButton->interactable);
  // The other device keeps the character hidden and shows no end screen.
  EXPECT_TRUE(a.ByView(view)->IsHidden());
  EXPECT_TRUE(a.runtime.FindByName("EndscoreText")->GetComponent<engine::TextLabel>()->text.empty());

  std::set<std::string> shown;
  engine::TextLabel* countdown = b.runtime.FindByName("ReturnToMenuText")->GetComponent<engine::TextLabel>();
  // Both times are read from b's own game clock, so their difference does not depend on how fast
  // the rig runs.
  const double endShownAt = b.runtime.time().GameTime();
  double adShownAt = -1.0;
  ASSERT_TRUE(rig.StepUntil(
      [&] {
        if (adShownAt < 0.0 && ads.OpenCard()) adShownAt = b.runtime.time().GameTime();
        // This test comes before the label is read: the countdown belongs to the arena scene, and
        // its pointer must not be used once the menu has replaced that scene.
        if (b.runtime.ActiveSceneName() == content::kMenuScene) return true;
        shown.insert(countdown->text);
        return false;
      },
      11.0f));
  // The set may also hold whatever the label showed before the countdown began, so a superset is
  // asked for instead of an exact match.
  EXPECT_THAT(shown, ::testing::IsSupersetOf({"Back to menu in 9", "Back to menu in 5", "Back to menu in 1",
                                              "Back to menu in 0"}));
  // The interstitial came 2 s after the score, over the countdown, and the
  // way back to the menu did not wait for it.
  EXPECT_NEAR(adShownAt - endShownAt, 2.0, 0.1);
  // The card is still open with the menu already active, so it outlives the arena scene that
  // brought it up.
  ASSERT_NE(ads.OpenCard(), nullptr);
  EXPECT_EQ(ads.OpenCard()->kind, services::HouseAdKind::Interstitial);
  EXPECT_FALSE(b.Session().IsConnected());
  ASSERT_TRUE(rig.StepUntil([&] { return a.ByView(view) == nullptr; }, 2.0f));
}

TEST(OnlineMatch, WhenTheMasterLeavesTheNextDeviceTakesOverBotsAndBroadcasts) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice();
  OnlineDevice& b = rig.JoinedDevice();
  RawMember& watcher = rig.AddMember();
  rig.Seconds(1.0f);
  // The ids are copied now because a's bots are gone from its runtime once it has left the room.
  const std::vector<net::ViewId> bots = [&] {
    std::vector<net::ViewId> ids;
    for (PlayerMovementOnline* bot : a.Bots()) ids.push_back(bot->View()->viewId);
    return ids;
  }();
  const net::ActorNumber next = b.Session().LocalActor();
  {
    engine::Runtime::Scope scope(a.runtime);
    a.runtime.FindFirst<NetworkLeaveRoom>()->LeaveRoomAndLoadLevel();
  }
  ASSERT_TRUE(rig.StepUntil([&] { return b.Session().IsMasterClient(); }, 5.0f));
  b.catchesOff = true;  // the bots stay, to be driven
  for (net::ViewId id : bots) {
    // Bots belong to the room; only catches since may have removed some.
    if (b.ByView(id)) {
      EXPECT_TRUE(b.ByView(id)->IsBot());
    }
  }
  // Calls from the old master must not be counted, or the sender checks below would fail on them.
  watcher.calls.clear();
  rig.Seconds(8.0f);
  size_t positions = 0;
  size_t switches = 0;
  for (const RawMember::Call& call : watcher.calls) {
    if (call.name == "UpdatePositionRoationScale") {
      ++positions;
      EXPECT_EQ(call.sender, next);
    }
    // The watcher adds to its list of views but does not remove from it, so a call can still be
    // matched to a bot that has since been destroyed.
    const bool onBot = std::any_of(watcher.views.begin(), watcher.views.end(), [&](const net::ViewInfo& v) {
      return v.id == call.viewId && v.templateName == content::kOnlineBotTemplate;
    });
    if (call.name == "RPCSwitchGravity" && onBot) {
      ++switches;
      EXPECT_EQ(call.sender, next);
    }
  }
  EXPECT_GT(positions, 100u);
  EXPECT_GT(switches, 0u);

  // The new master refills a thin room with bots.
  {
    engine::Runtime::Scope scope(b.runtime);
    std::vector<PlayerMovementOnline*> all = b.Bots();
    // The first three bots are kept. The loop runs over a list of its own, so destroying entities
    // does not disturb it.
    for (size_t i = 3; i < all.size(); ++i) b.Session().Destroy(all[i]->entity());
  }
  rig.Round();
  ASSERT_LE(b.Bots().size(), 3u);
  // The count is taken after the removals, so the wait below can succeed only if new bots arrive.
  const size_t thin = b.Bots().size();
  ASSERT_TRUE(rig.StepUntil([&] { return b.Bots().size() > thin; }, 4.0f));
}

TEST(OnlineMatch, ABotCaughtJustBeforeTheMasterLeftIsRemovedByTheNextMaster) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice(true);
  OnlineDevice& b = rig.JoinedDevice(true);
  rig.Seconds(0.5f);
  PlayerMovementOnline* victim = a.Bots().back();
  const net::ViewId view = victim->View()->viewId;
  BotCatches(a, victim->playerID);
  // Both devices must know of the death before the master stalls, since the next master can finish
  // the removal only if it has seen the catch.
  ASSERT_TRUE(rig.StepUntil([&] { return b.ByView(view) && b.ByView(view)->isDead && a.ByView(view)->isDead; }, 2.0f));
  // The master stalls, so its removal of the bot never comes, and then leaves.
  a.paused = true;
  rig.Seconds(1.2f);
  // The bot is still present on b, so clearing it away is left to the master client and does not
  // happen on every device by itself.
  ASSERT_NE(b.ByView(view), nullptr);
  {
    engine::Runtime::Scope scope(a.runtime);
    // The leave is ordered while a is still paused. If it were stepped first, its overdue removal
    // of the bot could go out and there would be nothing left for b to do.
    a.runtime.FindFirst<NetworkLeaveRoom>()->LeaveRoomAndLoadLevel();
  }
  a.paused = false;
  ASSERT_TRUE(rig.StepUntil([&] { return b.Session().IsMasterClient(); }, 5.0f));
  EXPECT_TRUE(rig.StepUntil([&] { return b.ByView(view) == nullptr; }, 1.0f));
}

TEST(OnlineMatch, ASilentMasterClientIsReplacedByTheNextPlayer) {
  OnlineRig rig;
  OnlineDevice& a = rig.JoinedDevice();
  OnlineDevice& b = rig.JoinedDevice();
  rig.Seconds(1.0f);
  // A paused device is not stepped, so its link falls silent without being closed, and the room
  // has to notice the silence by itself.
  a.paused = true;
  ASSERT_TRUE(rig.StepUntil([&] { return b.Session().IsMasterClient(); }, 5.0f));
  b.catchesOff = true;  // the bots stay, to be driven
  a.paused = false;
  // The old master learns of its replacement only once it is stepped again. It must then accept
  // the new one, or two devices would both decide catches.
  ASSERT_TRUE(rig.StepUntil([&] { return a.Session().MasterClient() == b.Session().LocalActor(); }, 2.0f));
  EXPECT_FALSE(a.Session().IsMasterClient());
}

}  // namespace
}  // namespace game
