/*
 * Tests catching between characters, along with the boosts, shields and portals that affect a
 * running character. A catch starts when a catching area touches a free, unshielded opponent. It
 * holds both for 0.8 s and then ends in one moment with a dead victim, a catch entry and a score.
 * The tests place characters at exact distances, step the fixture frame by frame and read state
 * from the characters, the statistics and the match. The harder cases break a catch midway, by a
 * third character, by removing the catcher or by ending the match.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/TextLabel.h"
#include "game/match/PlayerKillArea.h"
#include "game/menu/PlayerColor.h"
#include "tests/game/MatchFixture.h"

namespace game {
namespace {

using engine::Vec2;

// The time from the start of a catch to its completion that the tests expect, in seconds of game
// time.
constexpr float kCatchSeconds = 0.8f;
// Behind a character by this much, a runner's catching area touches it in
// the next physics step; the one in front is out of the runner's reach.
constexpr float kTouchingGapUnits = 0.9f;

// Reduces the catch list to pairs of catcher and victim in the order they were entered, so that a
// whole list can be compared at once.
std::vector<std::pair<int, int>> Catches(const StatisticsManager& stats) {
  std::vector<std::pair<int, int>> out;
  for (const StatisticsEntry& e : stats.statisticsList) out.emplace_back(e.killerID, e.victimID);
  return out;
}

const std::string& State(const PlayerMovement& c) { return c.myAnimator->CurrentState(); }

// A match controller that knows `seats` seats with `lives` each, but
// spawns nobody by itself.
MatchFixture::Options WithController(int humans = 4, PlayModeSelection mode = PlayModeSelection::Countdown,
                                     bool teamGame = false) {
  MatchFixture::Options o;
  o.humans = humans;
  o.mode = mode;
  o.teamGame = teamGame;
  o.matchController = true;
  return o;
}

// Ten seats with three lives each. Tests that expect no life to be lost therefore look for 3.
struct CatchScene {
  explicit CatchScene(MatchFixture::Options options = WithController()) : f(options) { f.PrepareSeats(10, 3); }

  // Characters started at their parking spots, so a test can place them.
  PlayerMovement& Add(int seat, bool bot = false) {
    PlayerMovement& c = f.Drop(seat, MatchFixture::Parking(seat), bot);
    // One frame lets the character's components start before a test moves it or reads its state.
    f.Frames(1);
    return c;
  }

  // `catcher` right behind `victim`, both running along +x at height 6; the
  // catch starts in the next frame.
  void LineUpBehind(PlayerMovement& catcher, PlayerMovement& victim, float x = -12.0f) {
    // With the default x the catcher stands at -12 and the victim at -11.1. Both run at the same
    // speed, so the gap holds until the catch begins.
    MatchFixture::LineUp(catcher, {x, 6.0f});
    MatchFixture::LineUp(victim, {x + kTouchingGapUnits, 6.0f});
  }

  // Steps until `catcher` holds someone and returns the game time of that
  // frame.
  double CatchStarts(PlayerMovement& catcher) {
    // EXPECT and not ASSERT, because ASSERT can only be used in functions that return void. A
    // catch that fails to start is reported, and the test goes on.
    EXPECT_TRUE(f.FramesUntil([&] { return catcher.isHittingSomeone; }, 0.1f)) << "no catch started";
    return f.Now();
  }

  MatchFixture f;
};

TEST(Catching, TouchingFromBehindHoldsBothForTheCatchTimeThenTheVictimIsCaughtForGood) {
  CatchScene s;
  PlayerMovement& catcher = s.Add(0);
  PlayerMovement& victim = s.Add(1);
  s.LineUpBehind(catcher, victim);
  // A catcher running on a ceiling: its victim's body will fall its way.
  catcher.gravitySwitched = true;
  catcher.transform().localScale.y = -1.0f;
  const double start = s.CatchStarts(catcher);

  EXPECT_FALSE(catcher.canMove);
  EXPECT_TRUE(catcher.isFree);
  EXPECT_EQ(catcher.playerToKill.get(), &victim);
  EXPECT_EQ(State(catcher), "Player_HitPlayer");
  EXPECT_FALSE(victim.canMove);
  EXPECT_FALSE(victim.isFree);
  EXPECT_FALSE(victim.isHittingSomeone) << "its own area cannot catch back";
  EXPECT_EQ(victim.entity().Layer(), kCaughtPlayerLayer);
  EXPECT_EQ(State(victim), "Player_GetHit");

  // Presses on either side do nothing while the catch runs.
  for (PlayerMovement* c : {&catcher, &victim}) {
    const bool before = c->gravitySwitched;
    // Set by hand so that being in the air cannot be the reason for the refused switch. What is
    // left is the hold.
    c->wasGrounded = true;
    c->SwitchGravity();
    EXPECT_EQ(c->gravitySwitched, before);
  }

  // The victim is pulled onto the catching area; the catcher stands still.
  const Vec2 catcherAt = catcher.transform().Position().xy();
  // Measured to the catching area, not to the catcher's centre, since that area is where the
  // victim is drawn to.
  auto gap = [&] {
    return Distance(catcher.myKillArea->transform().Position().xy(), victim.transform().Position().xy());
  };
  float lastGap = gap();
  for (int frame = 0; frame < 10; ++frame) {
    s.f.Frames(1);
    EXPECT_LT(gap(), lastGap);
    // The pull takes a share of what is left and not a fixed distance, so it slows down as the gap
    // closes. With frames of 0.02 s, a gap of 1 would shrink to 0.96 and then to 0.9216.
    EXPECT_NEAR(gap(), lastGap * (1.0f - 2.0f * MatchFixture::kFrameSeconds), 1e-3f) << "a fraction 2 x dt a frame";
    lastGap = gap();
  }
  EXPECT_EQ(catcher.transform().Position().xy(), catcherAt);

  // Negative means not seen yet. If one side does not finish, the loop gives up after 1 s and the
  // -1 fails the comparison below.
  double catcherDone = -1.0;
  double victimDone = -1.0;
  while (s.f.Now() - start < 1.0 && (catcherDone < 0.0 || victimDone < 0.0)) {
    s.f.Frames(1);
    if (catcherDone < 0.0 && !catcher.isHittingSomeone) catcherDone = s.f.Now() - start;
    if (victimDone < 0.0 && victim.isDead) victimDone = s.f.Now() - start;
  }
  EXPECT_NEAR(catcherDone, kCatchSeconds, 0.03);
  EXPECT_NEAR(victimDone, kCatchSeconds, 0.03);

  EXPECT_TRUE(catcher.canMove);
  EXPECT_EQ(State(catcher), "Player_Run");
  EXPECT_TRUE(victim.isDead);
  EXPECT_TRUE(victim.canMove) << "the body still falls";
  EXPECT_EQ(victim.currentSpeed, 0.0f);
  EXPECT_EQ(victim.entity().Layer(), kCaughtPlayerLayer) << "stays off the running layer";
  EXPECT_TRUE(victim.gravitySwitched) << "falls the way its catcher falls";
  EXPECT_NE(s.f.runtime.FindByName(content::kHitParticlesTemplate), nullptr) << "the burst";
  // The body is marked as grounded, so the press is refused because the character is dead.
  victim.wasGrounded = true;
  victim.SwitchGravity();
  EXPECT_TRUE(victim.gravitySwitched) << "the dead do not switch";

  const float catcherX = catcher.transform().Position().x;
  // A Ref, because the body is destroyed during the wait and a plain pointer could not tell.
  engine::Ref<engine::Entity> body = victim.entity();
  // The catcher covers about 4 units in 0.8 s at its base speed of 5. The body must still be there
  // now and gone 0.3 s later, which brackets the removal at one second.
  s.f.Seconds(0.8f);
  EXPECT_GT(catcher.transform().Position().x, catcherX + 3.5f) << "the catcher runs on";
  ASSERT_TRUE(body) << "removed only a second after the catch";
  EXPECT_EQ(s.f.runtime.FindByName(content::kDeathParticlesTemplate), nullptr);
  s.f.Seconds(0.3f);
  EXPECT_FALSE(body);
  EXPECT_NE(s.f.runtime.FindByName(content::kDeathParticlesTemplate), nullptr);
}

// Two characters run at each other and could both start a catch. Exactly one may win, and the
// loser's own catch must not be entered as well.
TEST(Catching, HeadOnTheFirstContactReportedWins) {
  CatchScene s;
  PlayerMovement& a = s.Add(0);
  PlayerMovement& b = s.Add(1);
  MatchFixture::LineUp(a, {-2.0f, 6.0f});
  MatchFixture::LineUp(b, {-1.0f, 6.0f});
  b.transform().SetRotationDegrees(180.0f);  // runs towards a
  ASSERT_TRUE(s.f.FramesUntil([&] { return a.isHittingSomeone || b.isHittingSomeone; }, 0.1f));
  // The flags must differ, so one holds and the other does not. Which of them wins is left open,
  // and the rest of the test works with whoever was caught.
  EXPECT_NE(a.isHittingSomeone, b.isHittingSomeone);
  PlayerMovement& caught = a.isHittingSomeone ? b : a;
  EXPECT_FALSE(caught.isFree);
  s.f.Seconds(1.0f);
  EXPECT_TRUE(caught.isDead);
  EXPECT_EQ(s.f.stats->statisticsList.size(), 1u);
}

TEST(Catching, ScoresOneForABotAndThreeForAHumanInTheCatchersColour) {
  // One row of the table. The victim decides the points, 1 for a bot and 3 for a human, and the
  // catcher's seat decides who receives them.
  struct Case {
    const char* name;
    int catcherSeat;
    bool catcherBot;
    int victimSeat;
    bool victimBot;
    bool teamGame;
    bool popupTemplate;
    const char* popup;  // nullptr: none
    int score;
    std::vector<int> teamScores;
  };
  // Team totals go by the catcher's team: seat 0 adds to the first entry and seat 5 to the second.
  // Outside team games both stay 0.
  const engine::Color white = engine::Color::White();
  const Case cases[] = {
      {"bot catches bot", 5, true, 6, true, false, true, "+1", 1, {0, 0}},
      {"human catches bot", 0, false, 6, true, false, true, "+1", 1, {0, 0}},
      {"human catches human", 0, false, 1, false, false, true, "+3", 3, {0, 0}},
      {"bot catches human", 5, true, 2, false, false, true, "+3", 3, {0, 0}},
      {"team game, human catches human", 0, false, 3, false, true, true, "+3", 3, {3, 0}},
      {"team game, bot catches bot", 5, true, 8, true, true, true, "+1", 1, {0, 1}},
      // Only the popup path raises the score; the catch list and the feed
      // still take the catch.
      {"no popup template", 0, false, 1, false, false, false, nullptr, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CatchScene s(WithController(4, PlayModeSelection::Countdown, c.teamGame));
    PlayerMovement& catcher = s.Add(c.catcherSeat, c.catcherBot);
    PlayerMovement& victim = s.Add(c.victimSeat, c.victimBot);
    // With an empty template name no popup is made and, as the table's last row expects, no score
    // is added.
    if (!c.popupTemplate) catcher.plusScoreTextTemplate.clear();
    s.LineUpBehind(catcher, victim);
    s.CatchStarts(catcher);
    // The feed must not flash when the catch starts, only once it has completed. Checking both
    // sides of the wait ties the flash to the completion.
    EXPECT_FALSE(s.f.TakeKillFeedFlash());
    ASSERT_TRUE(s.f.FramesUntil([&] { return !catcher.isHittingSomeone; }, 1.0f));

    engine::Entity* popup = s.f.runtime.FindByName(content::kPlusScoreTemplate);
    if (c.popup) {
      ASSERT_NE(popup, nullptr);
      const auto* label = popup->GetComponentInChildren<engine::TextLabel>();
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->text, c.popup);
      // Bots share white, while a human's popup has the colour of the seat.
      EXPECT_EQ(label->color, c.catcherBot ? white : MatchFixture::SeatColor(c.catcherSeat));
      EXPECT_EQ(label->color, catcher.entity().GetComponent<PlayerColor>()->myColor);
      EXPECT_EQ(popup->transform().Position(), catcher.transform().Position());
    } else {
      EXPECT_EQ(popup, nullptr);
    }
    EXPECT_EQ(s.f.stats->playerScores[static_cast<size_t>(c.catcherSeat)], c.score);
    EXPECT_EQ(Catches(*s.f.stats), (std::vector<std::pair<int, int>>{{c.catcherSeat, c.victimSeat}}));
    EXPECT_EQ(s.f.stats->teamScores, c.teamScores);
    EXPECT_TRUE(s.f.TakeKillFeedFlash());
  }
}

TEST(Catching, TeamMatesStartNothing) {
  struct Case {
    bool teamGame;
    int catcherSeat;
    int victimSeat;
    bool catches;
  };
  // Seats 0 and 2 form one team and 1 and 3 the other. The last row repeats 0 on 2 without teams,
  // which shows that the first row is stopped by the team and not by the seats.
  const Case cases[] = {{true, 0, 2, false}, {true, 1, 3, false}, {true, 0, 1, true}, {false, 0, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.catcherSeat << " on " << c.victimSeat << (c.teamGame ? " in teams" : ""));
    CatchScene s(WithController(4, PlayModeSelection::Countdown, c.teamGame));
    PlayerMovement& catcher = s.Add(c.catcherSeat);
    PlayerMovement& victim = s.Add(c.victimSeat);
    s.LineUpBehind(catcher, victim);
    // Lined up like this a catch starts within a few frames, so three are enough to tell that none
    // comes.
    s.f.Frames(3);
    EXPECT_EQ(catcher.isHittingSomeone, c.catches);
    EXPECT_EQ(victim.isFree, !c.catches);
    EXPECT_EQ(victim.entity().Layer(), c.catches ? kCaughtPlayerLayer : kRunningPlayerLayer);
    EXPECT_EQ(State(victim), c.catches ? "Player_GetHit" : "Player_Run");
  }
}

TEST(Catching, AShieldKeepsCatchesOffButDoesNotFreeSomeoneAlreadyCaught) {
  {
    SCOPED_TRACE("shielded before the touch");
    CatchScene s;
    PlayerMovement& catcher = s.Add(0);
    PlayerMovement& victim = s.Add(1);
    // The shield is given before the two are placed, so it is already up when the areas first
    // touch.
    victim.AddShieldTime(5.0f);
    s.LineUpBehind(catcher, victim);
    s.f.Seconds(0.5f);
    EXPECT_FALSE(catcher.isHittingSomeone);
    EXPECT_TRUE(victim.isFree);
    EXPECT_TRUE(victim.canMove);
    EXPECT_EQ(victim.entity().Layer(), kRunningPlayerLayer);
  }
  {
    SCOPED_TRACE("shield taken while being caught");
    CatchScene s;
    PlayerMovement& catcher = s.Add(0);
    PlayerMovement& victim = s.Add(1);
    s.LineUpBehind(catcher, victim);
    s.CatchStarts(catcher);
    s.f.Seconds(0.2f);
    // Taken 0.2 s into the catch. The shield is switched on, but the hold runs on, and the 0.7 s
    // below carry it past 0.8 s to the victim's death.
    victim.AddShieldTime(5.0f);
    EXPECT_TRUE(victim.isShielded);
    s.f.Seconds(0.7f);
    EXPECT_TRUE(victim.isDead);
    EXPECT_EQ(Catches(*s.f.stats), (std::vector<std::pair<int, int>>{{0, 1}}));
  }
}

// Seat 0 holds seat 1 when seat 2 catches seat 0. The new catch must free seat 1 at once and
// cancel the first one for good, while it runs its own full time.
TEST(Catching, CatchingTheCatcherRescuesItsVictimAndItsCatchScoresNothing) {
  CatchScene s;
  PlayerMovement& a = s.Add(0);
  PlayerMovement& b = s.Add(1);
  PlayerMovement& c = s.Add(2);
  s.LineUpBehind(a, b);
  const double aStarted = s.CatchStarts(a);
  s.f.Seconds(0.2f);
  ASSERT_FALSE(b.isFree);

  // The first catcher stands still while it holds its victim, so placing the third one 0.9 units
  // behind it is enough for a touch.
  MatchFixture::LineUp(c, a.transform().Position().xy() - Vec2{kTouchingGapUnits, 0.0f});
  s.CatchStarts(c);
  EXPECT_TRUE(b.isFree) << "let free at once";
  EXPECT_TRUE(b.canMove);
  EXPECT_FALSE(b.isDead);
  EXPECT_EQ(b.entity().Layer(), kRunningPlayerLayer);
  EXPECT_EQ(State(b), "Player_Run");
  EXPECT_FALSE(a.isFree);
  EXPECT_FALSE(a.isHittingSomeone);
  EXPECT_EQ(a.entity().Layer(), kCaughtPlayerLayer);
  EXPECT_EQ(State(a), "Player_GetHit");

  const float bX = b.transform().Position().x;
  // Waits until 0.85 s after the first catch began, just past the moment it would have completed.
  // A leftover timer would show here as an entry, a score or a flash.
  ASSERT_TRUE(s.f.FramesUntil([&] { return s.f.Now() - aStarted > kCatchSeconds + 0.05; }, 1.0f));
  EXPECT_GT(b.transform().Position().x, bX + 2.0f) << "b runs on";
  EXPECT_TRUE(s.f.stats->statisticsList.empty()) << "a's catch ended without an entry";
  EXPECT_EQ(s.f.stats->playerScores[0], 0);
  EXPECT_FALSE(s.f.TakeKillFeedFlash());

  ASSERT_TRUE(s.f.FramesUntil([&] { return a.isDead; }, 1.0f));
  s.f.Frames(2);
  // The list holds the second catch alone, worth 3 because its victim is a human.
  EXPECT_EQ(Catches(*s.f.stats), (std::vector<std::pair<int, int>>{{2, 0}}));
  EXPECT_EQ(s.f.stats->playerScores[2], 3);
  EXPECT_FALSE(b.isDead);
  EXPECT_TRUE(b.isFree);
}

TEST(Catching, VictimEscapesOnItsNextFrameWhenTheCatcherIsRemoved) {
  CatchScene s(WithController(4, PlayModeSelection::Lives));
  PlayerMovement& catcher = s.Add(0);
  PlayerMovement& victim = s.Add(1);
  s.LineUpBehind(catcher, victim);
  s.CatchStarts(catcher);
  s.f.Seconds(0.3f);

  // The catcher vanishes without ending its catch, so the victim has to notice the loss by itself.
  // It can move after one frame and is back on the running layer after two.
  s.f.runtime.Destroy(catcher.entity());
  s.f.Frames(1);
  EXPECT_TRUE(victim.isFree);
  EXPECT_TRUE(victim.canMove);
  EXPECT_EQ(State(victim), "Player_Run");
  s.f.Frames(1);
  EXPECT_EQ(victim.entity().Layer(), kRunningPlayerLayer);

  const float x = victim.transform().Position().x;
  // Long past the end of the old catch. At its base speed a free runner covers about 7.5 units in
  // this time, well over the 5 asked for.
  s.f.Seconds(1.5f);
  EXPECT_FALSE(victim.isDead);
  EXPECT_GT(victim.transform().Position().x, x + 5.0f);
  EXPECT_EQ(s.f.match->livesLeft[1], 3) << "no life lost";
  EXPECT_TRUE(s.f.stats->statisticsList.empty());
}

TEST(Catching, ACatchCompletingAfterTheMatchEndedScoresButCostsNothing) {
  CatchScene s(WithController(4, PlayModeSelection::Lives));
  PlayerMovement& catcher = s.Add(0);
  PlayerMovement& victim = s.Add(1);
  s.LineUpBehind(catcher, victim);
  s.CatchStarts(catcher);
  s.f.Seconds(0.4f);
  // The match ends halfway through the hold, and about 0.4 s of the catch are left.
  s.f.match->EndGame();
  EXPECT_EQ(State(catcher), "Player_Idle");

  ASSERT_TRUE(s.f.FramesUntil([&] { return !catcher.isHittingSomeone; }, 0.6f));
  s.f.Frames(2);
  // The catch is still listed, scored and shown in the feed. What is skipped is the cost to the
  // victim: the burst, the lost life, the removal and the new character.
  EXPECT_EQ(Catches(*s.f.stats), (std::vector<std::pair<int, int>>{{0, 1}}));
  EXPECT_EQ(s.f.stats->playerScores[0], 3);
  EXPECT_TRUE(s.f.TakeKillFeedFlash());
  EXPECT_EQ(State(catcher), "Player_Idle") << "keeps its end-of-match pose";

  EXPECT_EQ(victim.entity().Layer(), kRunningPlayerLayer);
  EXPECT_EQ(s.f.runtime.FindByName(content::kHitParticlesTemplate), nullptr) << "no burst";
  EXPECT_EQ(s.f.match->livesLeft[1], 3) << "no lost life";
  EXPECT_TRUE(s.f.match->deadPlayerIDList.empty());
  engine::Ref<engine::Entity> body = victim.entity();
  s.f.Seconds(2.0f);
  EXPECT_TRUE(body) << "not removed";
  EXPECT_EQ(s.f.CharactersOfSeat(1).size(), 1u) << "no new character";
}

// Catches started by hand, one after the other, among characters that
// cannot touch each other: each runs on a row of its own through empty
// space with its catching area switched off, so only the listed catches
// happen. Every frame, a catch entered in the list and the death of its
// victim must come together.
TEST(Catching, ACatchIsOneMomentWhateverHappenedToTheCatcherBefore) {
  // A catch to start by hand at this time, counted from the start of the case. Steps are taken in
  // list order, so their times must not go backwards.
  struct Step {
    double atSeconds;
    int catcher;
    int victim;
  };
  struct Done {
    int catcher;
    int victim;
    double atSeconds;  // the catch's start plus the catch time
  };
  // `catches` lists the catches expected to complete, in order of completion, as the last one sets
  // how long the case runs. Interrupted ones are left out, and `survivors` must end up free and
  // alive.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<Done> catches;
    std::vector<int> survivors;
  };
  // Seats 0 to 5 are A to F.
  const Case cases[] = {
      // A's first catch is interrupted and A gets free again; its first
      // routine must not complete A's second catch at 0.8 s.
      {"an interrupted catch does not complete the catcher's next one",
       {{0.0, 0, 1}, {0.2, 2, 0}, {0.3, 3, 2}, {0.5, 0, 4}},
       {{3, 2, 1.1}, {0, 4, 1.3}},
       {0, 1, 3, 5}},
      // A once held B; when A is caught again, B, held by E since, stays
      // held by E.
      {"catching a former catcher leaves its former victim to its new catcher",
       {{0.0, 0, 1}, {0.1, 2, 0}, {0.2, 3, 2}, {0.3, 4, 1}, {0.4, 5, 0}},
       {{3, 2, 1.0}, {4, 1, 1.1}, {5, 0, 1.2}},
       {3, 4, 5}},
      // B, rescued from A, catches A back: A's old hold on B must not cancel
      // B's catch.
      {"a rescued victim's revenge catch counts",
       {{0.0, 0, 1}, {0.1, 2, 0}, {0.2, 3, 2}, {0.3, 1, 0}},
       {{3, 2, 1.0}, {1, 0, 1.1}},
       {1, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchFixture::Options options = WithController();
    // No arena, so no wall or floor can stop or turn the six runners.
    options.arena = false;
    CatchScene s(options);
    std::vector<PlayerMovement*> seats;
    for (int seat = 0; seat < 6; ++seat) {
      PlayerMovement& character = s.Add(seat, seat >= 4);
      // The rows lie 4 units apart, from -10 for seat 0 to 10 for seat 5, too far for the
      // characters to touch.
      MatchFixture::LineUp(character, {-14.0f, -10.0f + 4.0f * static_cast<float>(seat)});
      character.myKillArea->GetComponent<PlayerKillArea>()->SetEnabled(false);
      seats.push_back(&character);
    }
    const double start = s.f.Now();
    size_t nextStep = 0;
    size_t entriesSeen = 0;
    std::vector<bool> wasDead(seats.size(), false);
    std::vector<Done> done;
    // Runs 0.1 s past the last expected catch, so that a late extra one would still be counted.
    const double until = c.catches.back().atSeconds + 0.1;
    while (s.f.Now() - start < until - 1e-6) {
      // Starts each step that has come due, even if several fall into one frame. The small
      // tolerance keeps rounding in the summed frame times from delaying a step by a frame.
      while (nextStep < c.steps.size() && s.f.Now() - start >= c.steps[nextStep].atSeconds - 1e-6) {
        const Step& step = c.steps[nextStep++];
        PlayerMovement& catcher = *seats[static_cast<size_t>(step.catcher)];
        PlayerMovement& victim = *seats[static_cast<size_t>(step.victim)];
        // What a touch of the catching area would require.
        ASSERT_TRUE(catcher.isFree && !catcher.isHittingSomeone && !catcher.isDead) << "seat " << step.catcher;
        ASSERT_TRUE(victim.isFree && !victim.isShielded) << "seat " << step.victim;
        catcher.KillOtherPlayer(victim, catcher.isBot);
      }
      s.f.Frames(1);
      const double now = s.f.Now() - start;
      std::vector<int> newlyDead;
      for (size_t seat = 0; seat < seats.size(); ++seat) {
        // Compares with the frame before, so each death is reported once, in the frame in which it
        // happened.
        if (seats[seat]->isDead && !wasDead[seat]) newlyDead.push_back(static_cast<int>(seat));
        wasDead[seat] = seats[seat]->isDead;
      }
      std::vector<int> newlyCaught;
      // The index carries over from frame to frame, so only entries added by this frame are read.
      for (; entriesSeen < s.f.stats->statisticsList.size(); ++entriesSeen) {
        const StatisticsEntry& entry = s.f.stats->statisticsList[entriesSeen];
        newlyCaught.push_back(entry.victimID);
        done.push_back({entry.killerID, entry.victimID, now});
      }
      // Deaths are gathered in seat order and catches in the order of entry. Sorting makes two
      // catches in one frame comparable.
      std::sort(newlyCaught.begin(), newlyCaught.end());
      EXPECT_EQ(newlyCaught, newlyDead) << "at " << now << " s: every catch with its death, in one frame";
    }
    ASSERT_EQ(done.size(), c.catches.size());
    for (size_t i = 0; i < done.size(); ++i) {
      EXPECT_EQ(done[i].catcher, c.catches[i].catcher) << "catch " << i;
      EXPECT_EQ(done[i].victim, c.catches[i].victim) << "catch " << i;
      EXPECT_NEAR(done[i].atSeconds, c.catches[i].atSeconds, MatchFixture::kFrameSeconds + 1e-6) << "catch " << i;
    }
    for (int seat : c.survivors) {
      const PlayerMovement& survivor = *seats[static_cast<size_t>(seat)];
      EXPECT_FALSE(survivor.isDead) << "seat " << seat;
      EXPECT_TRUE(survivor.isFree) << "seat " << seat;
      EXPECT_TRUE(survivor.canMove) << "seat " << seat;
      EXPECT_EQ(survivor.entity().Layer(), kRunningPlayerLayer) << "seat " << seat;
      // A survivor that still pointed at an old victim could release or cancel a later catch that
      // is not its own.
      EXPECT_FALSE(survivor.playerToKill) << "seat " << seat << " forgets whom it held";
    }
  }
}

// Each boost adds to the speed and takes its own share off again when its time is up, whatever
// other boosts are running.
TEST(Catching, SpeedBoostsStackAndWearOffInTurn) {
  CatchScene s;
  PlayerMovement& runner = s.Add(0);
  MatchFixture::LineUp(runner, {-15.0f, 6.0f});
  const double start = s.f.Now();
  // Times are counted from the start of the test and not from the previous call, so small
  // overshoots do not add up. The next lambda of this name works the same way.
  auto at = [&](double seconds) {
    EXPECT_TRUE(s.f.FramesUntil([&] { return s.f.Now() - start >= seconds - 1e-6; }, 10.0f));
  };
  runner.AddSpeed(5.0f, 5.0f);
  EXPECT_EQ(runner.currentSpeed, 10.0f);
  at(1.0);
  runner.AddSpeed(5.0f, 5.0f);
  EXPECT_EQ(runner.currentSpeed, 15.0f);

  // A third boost on top still runs at the cap of 15 units per second.
  at(1.5);
  runner.AddSpeed(5.0f, 0.2f);
  // The stored speed goes to 20 although the movement is capped at 15. Because the full sum is
  // kept, taking one boost off later leads back to the right value.
  EXPECT_EQ(runner.currentSpeed, 20.0f);
  const float x = runner.transform().Position().x;
  s.f.Frames(1);
  EXPECT_NEAR(runner.transform().Position().x - x, 15.0f * MatchFixture::kFrameSeconds, 1e-4f);

  struct Sample {
    double seconds;
    float speed;
  };
  // The boosts run from 0 to 5 s, from 1 to 6 s and from 1.5 to 1.7 s. The samples lie just before
  // and after each end: 20, then 15, then 10, then the base speed of 5.
  const Sample samples[] = {{1.6, 20.0f}, {1.8, 15.0f}, {4.9, 15.0f}, {5.1, 10.0f}, {5.9, 10.0f}, {6.1, 5.0f}};
  for (const Sample& sample : samples) {
    at(sample.seconds);
    EXPECT_EQ(runner.currentSpeed, sample.speed) << "at " << sample.seconds << " s";
  }

  // A boost never leaves the character slower than its base speed.
  runner.AddSpeed(4.0f, 0.5f);
  // Forced down to 6 while a boost of 4 is running. Taking that off at about 6.6 s would leave 2,
  // so the speed must stop at the base of 5 instead.
  runner.currentSpeed = 6.0f;
  at(6.7);
  EXPECT_EQ(runner.currentSpeed, runner.normalSpeed);
  EXPECT_EQ(runner.normalSpeed, 5.0f);
}

// shieldTime is the sum of the shields still running, not the time left. Shields taken at 0 and 2
// s give 5, then 10, then 5 again when the first ends at 5 s, and 0 at 7 s. Protection therefore
// ends at 7 s and not at 10.
TEST(Catching, OverlappingShieldsAddUp) {
  CatchScene s;
  PlayerMovement& c = s.Add(0);
  engine::Entity* indicator = c.shieldIndicatorParticles.get();
  ASSERT_NE(indicator, nullptr);
  EXPECT_FALSE(indicator->ActiveSelf());
  const double start = s.f.Now();
  auto at = [&](double seconds) {
    EXPECT_TRUE(s.f.FramesUntil([&] { return s.f.Now() - start >= seconds - 1e-6; }, 10.0f));
  };
  struct Sample {
    double seconds;
    bool shielded;
    float banked;
  };
  auto check = [&](const Sample& sample) {
    at(sample.seconds);
    SCOPED_TRACE(testing::Message() << "at " << sample.seconds << " s");
    EXPECT_EQ(c.isShielded, sample.shielded);
    EXPECT_FLOAT_EQ(c.shieldTime, sample.banked);
    // The indicator must follow the shield exactly, including through the moment when one shield
    // ends and the other goes on.
    EXPECT_EQ(indicator->ActiveSelf(), sample.shielded);
  };
  c.AddShieldTime(5.0f);
  check({1.9, true, 5.0f});
  at(2.0);
  c.AddShieldTime(5.0f);
  const Sample samples[] = {
      {2.1, true, 10.0f}, {4.9, true, 10.0f}, {5.1, true, 5.0f}, {6.9, true, 5.0f}, {7.1, false, 0.0f}};
  for (const Sample& sample : samples) check(sample);
}

TEST(Catching, TeleportHasAHalfSecondCoolDown) {
  CatchScene s;
  PlayerMovement& c = s.Add(0);
  MatchFixture::LineUp(c, {-12.0f, 6.0f});
  // Values that differ from a plain runner's, so that the checks below show a teleport leaves the
  // fall speed and the flip as they were.
  c.gravityMoveSpeed = 2.5f;
  c.transform().localScale.y = -1.0f;
  engine::Entity& exitA = s.f.runtime.CreateEntity("exit A");
  exitA.transform().localPosition = {5.0f, 4.0f, 0.5f};
  engine::Entity& exitB = s.f.runtime.CreateEntity("exit B");
  exitB.transform().localPosition = {-5.0f, -4.0f, 0.0f};

  c.TeleportPlayer(exitA);
  EXPECT_EQ(c.transform().Position(), (engine::Vec3{5.0f, 4.0f, 0.5f})) << "all three coordinates";
  EXPECT_EQ(c.transform().RotationDegrees(), 0.0f);
  EXPECT_EQ(c.transform().localScale.y, -1.0f);
  EXPECT_EQ(c.gravityMoveSpeed, 2.5f);
  EXPECT_FALSE(c.canBeTeleported);

  s.f.Seconds(0.3f);
  // At 0.3 s the second portal is ignored and the character has run on past x = 5. The next wait
  // brings the total to 0.52 s, just over the cool-down.
  c.TeleportPlayer(exitB);
  EXPECT_GT(c.transform().Position().x, 5.0f) << "second portal within 0.5 s: no teleport";
  s.f.Seconds(0.22f);
  EXPECT_TRUE(c.canBeTeleported);
  c.TeleportPlayer(exitB);
  EXPECT_EQ(c.transform().Position(), (engine::Vec3{-5.0f, -4.0f, 0.0f}));

  s.f.Seconds(0.6f);
  // The cool-down is over by now, so the flag cleared by hand is the only thing left to refuse the
  // teleport. Running from -5 for 0.6 s leaves the character at a negative x, while exit A would
  // put it at 5.
  c.canBeTeleported = false;
  c.TeleportPlayer(exitA);
  EXPECT_LT(c.transform().Position().x, 0.0f) << "a character that may not teleport stays";
}

}  // namespace
}  // namespace game
