/*
 * Plays matches from the initial spawn to the end and checks what the match controller keeps for
 * each seat: lives, order of elimination, respawns and the choice of spawn points. Several tests
 * build a Match, let SpawnEveryone fill the seats and then call SpawnNewCharacter, which stands
 * for a catch: it may cost a life, and it either brings a new character after a wait or ends the
 * match. The spawn leaves time frozen, so a test that waits for something afterwards must first
 * set the time scale to 1. Two tests load a real level and release it through its ready button.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/render/TextLabel.h"
#include "game/match/ReadyButton.h"
#include "tests/game/MatchFixture.h"

namespace game {
namespace {

using engine::Vec2;

// Human seats take the lowest numbers and bots follow. With bots on, fill is the total to reach,
// not a number to add: 4 humans and a fill of 10 give six bots, while 11 humans and a fill of 3
// still ask for 11 seats. With bots off, fill has no effect.
struct MatchSettings {
  int humans = 4;
  bool bots = true;
  int fill = 10;
  PlayModeSelection mode = PlayModeSelection::Lives;
  bool teamGame = false;
  int lives = 3;
};

// The test arena with a match controller that starts its seats on request,
// as a level whose controller does not spawn by itself.
struct Match {
  // Bots, fill and lives are written after the fixture exists but before any seat is spawned, so
  // the spawn already works with them.
  explicit Match(const MatchSettings& setup, bool arena = true) : f(Options(setup, arena)) {
    f.settings->botEnabled = setup.bots;
    f.settings->minPlayersBotFillCount = setup.fill;
    f.settings->playerLives = setup.lives;
  }

  // Static because it runs while f is being initialized, before the rest of the object can be
  // used.
  static MatchFixture::Options Options(const MatchSettings& setup, bool arena) {
    MatchFixture::Options o;
    o.humans = setup.humans;
    o.mode = setup.mode;
    o.teamGame = setup.teamGame;
    o.arena = arena;
    o.matchController = true;
    return o;
  }

  // Runs the initial spawn to its end: every seat in place, time frozen.
  void SpawnEveryone() {
    f.match->SpawnInitialPlayers();
    // No single condition is enough. Time is already frozen before the first character appears,
    // and the full number of characters is reached one running frame before the final freeze. The
    // assertion leaves only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(f.FramesUntil(
        [&] {
          return !f.Infos().empty() && f.runtime.time().TimeScale() == 0.0f &&
                 static_cast<int>(f.runtime.FindAll<PlayerMovement>().size()) == f.match->totalPlayers;
        },
        2.0f));
    // A few more frames make sure the freeze lasts and was not just a moment between two seats.
    f.Frames(3);
    ASSERT_EQ(f.runtime.time().TimeScale(), 0.0f);
  }

  MatchFixture f;
};

TEST(DeathManager, InitialSpawnCreatesOneCharacterPerFrameInSeatOrderThenFreezes) {
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  runtime.log().StartCapture();
  runtime.random().Seed(3);
  content::RegisterLevels(runtime);
  ASSERT_TRUE(runtime.LoadSceneNow(content::LevelSceneName("box")));
  PlayerCountManager* settings = PlayerCountManager::instance.get();
  ASSERT_NE(settings, nullptr);
  // The level is loaded, but its wait before the spawn has not run yet, so these values still
  // decide the seats: 0 to 2 are human, 3 and 4 are bots.
  settings->playerCount = 3;
  settings->minPlayersBotFillCount = 5;
  std::vector<Vec2> spawnPoints;
  for (engine::Entity* point : runtime.FindWithTag("SpawnPosition")) {
    spawnPoints.push_back(point->transform().Position().xy());
  }
  ASSERT_FALSE(spawnPoints.empty());

  struct Created {
    int seat;
    uint64_t frame;
  };
  std::vector<Created> created;
  std::set<const PlayerMovement*> seen;
  // Zero means the log line has not been seen yet; the frame of its first appearance is the base
  // for all later frame numbers.
  uint64_t logFrame = 0;
  double logTime = -1.0;
  std::vector<float> scaleAfterFrame;
  while (runtime.time().FrameCount() < 60) {
    runtime.Step(MatchFixture::kFrameSeconds);
    // One entry per frame, starting with frame 1, so the value after frame n is at index n - 1.
    scaleAfterFrame.push_back(runtime.time().TimeScale());
    if (logFrame == 0 && runtime.log().CountCaptured("spawn initial players") == 1) {
      logFrame = runtime.time().FrameCount();
      logTime = runtime.time().GameTime();
      EXPECT_TRUE(runtime.FindAll<PlayerMovement>().empty()) << "nobody before the line";
      EXPECT_EQ(runtime.time().TimeScale(), 0.0f);
    }
    for (const PlayerMovement* c : runtime.FindAll<PlayerMovement>()) {
      // Characters stay in the list on later frames; the set lets each one count only in the frame
      // it first appears.
      if (!seen.insert(c).second) continue;
      created.push_back({c->playerID, runtime.time().FrameCount()});
      EXPECT_NE(std::find(spawnPoints.begin(), spawnPoints.end(), c->transform().Position().xy()), spawnPoints.end())
          << "seat " << c->playerID << " starts on a spawn point";
      const bool bot = c->playerID >= 3;
      EXPECT_EQ(c->isBot, bot) << c->playerID;
      const BotMovement* controller = c->entity().GetComponent<BotMovement>();
      EXPECT_EQ(controller != nullptr, bot) << c->playerID;
      if (controller) {
        EXPECT_EQ(controller->botID, c->playerID);
      }
    }
  }
  EXPECT_NEAR(logTime, 0.3, 1e-4) << "after a 0.3 s wait at time scale 1";
  ASSERT_EQ(created.size(), 5u);
  for (size_t i = 0; i < created.size(); ++i) {
    EXPECT_EQ(created[i].seat, static_cast<int>(i));
    // If the line is logged in frame n, seats 0 to 4 appear in frames n + 1 to n + 5.
    EXPECT_EQ(created[i].frame, logFrame + 1 + i) << "one character per frame";
  }
  // One frame of running time after the last seat, then frozen.
  const size_t last = static_cast<size_t>(created.back().frame);
  for (size_t frame = static_cast<size_t>(logFrame); frame < scaleAfterFrame.size(); ++frame) {
    EXPECT_EQ(scaleAfterFrame[frame - 1], frame == last ? 1.0f : 0.0f) << "after frame " << frame;
  }

  std::vector<engine::Vec3> frozen;
  for (const PlayerMovement* c : runtime.FindAll<PlayerMovement>()) frozen.push_back(c->transform().Position());
  runtime.StepFrames(20, MatchFixture::kFrameSeconds);
  // Positions are compared by index, which relies on the same characters coming back in the same
  // order as before the 20 frames.
  const std::vector<PlayerMovement*> standing = runtime.FindAll<PlayerMovement>();
  ASSERT_EQ(standing.size(), frozen.size());
  for (size_t i = 0; i < frozen.size(); ++i) EXPECT_EQ(standing[i]->transform().Position(), frozen[i]) << "frozen";

  ReadyButton* ready = runtime.FindFirst<ReadyButton>();
  ASSERT_NE(ready, nullptr);
  ready->SetReady();
  runtime.StepFrames(5, MatchFixture::kFrameSeconds);
  EXPECT_NE(runtime.FindAll<PlayerMovement>()[1]->transform().Position(), frozen[1])
      << "running once the match is released";
}

TEST(DeathManager, LivesModeEndsWhenOnlyBotsOrOneSeatOrOneTeamIsLeft) {
  struct Case {
    const char* name;
    MatchSettings setup;
    std::vector<int> caught;  // in order; each call as a character caught for good
    int endsAtCatch;          // index into `caught`, -1 for never
    // The newest elimination comes first: catches of 0, 2 and 1 give 1, 2, 0. A seat enters once,
    // when its last life goes, so three catches of a lone human with three lives leave a single
    // entry.
    std::vector<int> dead;    // the elimination list afterwards
  };
  // Seats of the same parity form a team: catching 1 and 3 ends a team match although 0 and 2 are
  // both still in. In the first case seven bots remain, yet the match ends because no human does.
  // With two lives each, seats 0, 1 and 2 go out on their second catch, so the sixth catch, index
  // 5, leaves seat 3 alone.
  const Case cases[] = {
      {"3 humans and bots: the last human out ends it",
       {3, true, 10, PlayModeSelection::Lives, false, 1},
       {0, 1, 2},
       2,
       {2, 1, 0}},
      {"humans only: the second-to-last seat out ends it",
       {4, false, 10, PlayModeSelection::Lives, false, 1},
       {0, 2, 1},
       2,
       {1, 2, 0}},
      {"humans and bots: a bot may be the last one",
       {2, true, 4, PlayModeSelection::Lives, false, 1},
       {2, 3, 0},
       2,
       {0, 3, 2}},
      {"teams: every even seat out", {4, false, 10, PlayModeSelection::Lives, true, 1}, {0, 1, 2}, 2, {2, 1, 0}},
      {"teams: every odd seat out", {4, false, 10, PlayModeSelection::Lives, true, 1}, {1, 3}, 1, {3, 1}},
      {"a lone human without bots: only at 0 lives",
       {1, true, 1, PlayModeSelection::Lives, false, 3},
       {0, 0, 0},
       2,
       {0}},
      {"a lone human in a team game: only at 0 lives",
       {1, true, 1, PlayModeSelection::Lives, true, 3},
       {0, 0, 0},
       2,
       {0}},
      {"two lives each: a catch costs one",
       {4, false, 10, PlayModeSelection::Lives, false, 2},
       {0, 0, 1, 1, 2, 2},
       5,
       {2, 1, 0}},
      {"countdown never ends on lives", {2, false, 10, PlayModeSelection::Countdown, false, 1}, {0, 1, 0, 1}, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Match m(c.setup);
    ASSERT_NO_FATAL_FAILURE(m.SpawnEveryone());
    DeathManager& match = *m.f.match;
    // No frame runs between these calls, so the one-second respawns never come due and only the
    // bookkeeping is exercised. A seat can therefore be caught repeatedly without a character
    // being there.
    for (size_t i = 0; i < c.caught.size(); ++i) {
      const int seat = c.caught[i];
      match.SpawnNewCharacter(seat, 1.0f, seat >= c.setup.humans);
      EXPECT_EQ(match.gameHasEnded, c.endsAtCatch >= 0 && static_cast<int>(i) >= c.endsAtCatch) << "after catch " << i;
    }
    EXPECT_EQ(m.f.Count("End Game"), c.endsAtCatch >= 0 ? 1u : 0u);
    EXPECT_EQ(match.deadPlayerIDList, c.dead);
    // Catches in countdown mode cost nothing: every seat still holds the lives it started with.
    if (c.setup.mode == PlayModeSelection::Countdown) {
      EXPECT_EQ(match.livesLeft, std::vector<int>(static_cast<size_t>(match.totalPlayers), c.setup.lives));
    }
  }
}

TEST(DeathManager, ACaughtSeatWithLivesLeftReturnsASecondLaterAtASpawnPoint) {
  struct Case {
    PlayModeSelection mode;
    int livesAfter;
  };
  // Both modes start with 3 lives and bring the character back; only lives mode charges for it.
  for (const Case& c : {Case{PlayModeSelection::Lives, 2}, Case{PlayModeSelection::Countdown, 3}}) {
    SCOPED_TRACE(c.mode == PlayModeSelection::Lives ? "lives" : "countdown");
    MatchSettings setup;
    setup.humans = 2;
    setup.bots = false;
    setup.mode = c.mode;
    Match m(setup);
    ASSERT_NO_FATAL_FAILURE(m.SpawnEveryone());
    m.f.runtime.time().SetTimeScale(1.0f);  // ready
    engine::Ref<PlayerMovement> old = m.f.CharactersOfSeat(1).at(0);

    m.f.match->SpawnNewCharacter(1, 1.0f, false);
    EXPECT_EQ(m.f.match->livesLeft[1], c.livesAfter);
    EXPECT_FALSE(m.f.match->gameHasEnded);
    m.f.runtime.Destroy(old->entity());  // as the caught character's removal does
    // These two waits bracket the one-second delay: nobody at 0.96 s, somebody by 1.06 s at the
    // latest.
    m.f.Seconds(0.96f);
    EXPECT_TRUE(m.f.CharactersOfSeat(1).empty());
    ASSERT_TRUE(m.f.FramesUntil([&] { return !m.f.CharactersOfSeat(1).empty(); }, 0.1f));
    const PlayerMovement* next = m.f.CharactersOfSeat(1)[0];
    const Vec2 at = next->transform().Position().xy();
    EXPECT_TRUE(at == Vec2(-11.0f, 5.0f) || at == Vec2(11.0f, -5.0f)) << "(" << at.x << ", " << at.y << ")";
    EXPECT_EQ(next->entity().GetComponent<BotMovement>(), nullptr);
    EXPECT_FALSE(next->isBot);
  }
}

// Countdown mode takes no lives, so the seat is entitled to return and only the end of the match
// can prevent it.
TEST(DeathManager, ASeatCaughtWhileTheMatchEndsGetsNoNewCharacter) {
  MatchSettings setup;
  setup.mode = PlayModeSelection::Countdown;
  setup.humans = 2;
  setup.bots = false;
  Match m(setup);
  ASSERT_NO_FATAL_FAILURE(m.SpawnEveryone());
  m.f.runtime.time().SetTimeScale(1.0f);
  m.f.runtime.Destroy(m.f.CharactersOfSeat(0).at(0)->entity());
  m.f.match->SpawnNewCharacter(0, 1.0f, false);
  m.f.Seconds(0.5f);
  // The respawn is halfway through its one-second wait here. The 1.5 s that follow go well past
  // the moment it would have come due.
  m.f.match->EndGame();
  m.f.Seconds(1.5f);
  EXPECT_TRUE(m.f.CharactersOfSeat(0).empty());
}

TEST(DeathManager, CountdownShowsTheLastTenSecondsAndEndsAtZero) {
  MatchSettings setup;
  setup.mode = PlayModeSelection::Countdown;
  Match m(setup);
  // The clock length and the label are both in place before the first frame runs; after that frame
  // the match must have found the label among its children.
  m.f.settings->timeForGame = 12.0f;
  engine::TextLabel* label = nullptr;
  {
    engine::Runtime::CreationBatch batch(m.f.runtime);
    engine::Entity& e = m.f.runtime.CreateEntity("TimeLeftText");
    e.SetParent(&m.f.match->entity());
    label = &e.AddComponent<engine::TextLabel>();
    label->text = "from the scene";
  }
  m.f.Frames(1);
  ASSERT_EQ(m.f.match->timeLeftText.get(), label);
  ASSERT_TRUE(m.f.match->IsTimedGame());

  // Holds the text at each change rather than in each frame. The scene's own text comes first and
  // stays while more than ten seconds are left, so neither 12 nor 11 is ever shown.
  std::vector<std::string> shown{label->text};
  std::string textWhenEnded;
  bool paused = false;
  while (!m.f.match->gameHasEnded) {
    // Bounds the loop, so a clock that never reaches zero fails the test instead of hanging it.
    ASSERT_LT(m.f.Now(), 13.0) << "the clock never ran out";
    m.f.Frames(1);
    if (label->text != shown.back()) shown.push_back(label->text);
    if (m.f.match->gameHasEnded) textWhenEnded = label->text;
    // Done once, in the middle of the visible countdown. Game time stops too, so these 50 frames
    // don't count towards the twelve seconds checked at the end.
    if (!paused && m.f.match->timeLeft < 5.0f) {
      // The clock stands still while the game is paused.
      paused = true;
      const float left = m.f.match->timeLeft;
      m.f.runtime.time().SetTimeScale(0.0f);
      m.f.Frames(50);
      EXPECT_EQ(m.f.match->timeLeft, left);
      m.f.runtime.time().SetTimeScale(1.0f);
    }
  }
  EXPECT_EQ(shown,
            (std::vector<std::string>{"from the scene", "10", "9", "8", "7", "6", "5", "4", "3", "2", "1", "0"}));
  EXPECT_EQ(textWhenEnded, "0") << "shown in the frame the match ends";
  EXPECT_EQ(m.f.match->timeLeft, 0.0f);
  EXPECT_NEAR(m.f.Now(), 12.0, 0.03) << "twelve seconds of running time";
  m.f.Seconds(1.0f);
  EXPECT_EQ(m.f.match->timeLeft, 0.0f) << "the clock stops with the match";
}

TEST(DeathManager, EndGameFreezesTheFieldDisablesBotsAndOpensTheResultsLater) {
  MatchSettings setup;
  setup.mode = PlayModeSelection::Countdown;
  Match m(setup);
  engine::Entity& playlist = m.f.runtime.CreateEntity("GameOverPlaylist");
  // Starts inactive so that the later check proves the end of the match switched it on.
  playlist.SetActive(false);
  m.f.match->gameOverPlaylist = playlist;
  int panelsOpened = 0;
  m.f.match->showStatisticsPanel.Add([&] { ++panelsOpened; });

  // One human and one bot are placed by hand, because the end has to stop both and additionally
  // disable the component that drives the bot.
  PlayerMovement& human = m.f.Drop(0, {0.0f, 2.0f});
  PlayerMovement& bot = m.f.Drop(5, {0.0f, -4.0f}, true);
  m.f.Seconds(1.0f);
  m.f.match->EndGame();
  const double ended = m.f.Now();
  // The freeze shows in isDead, while canMove stays true. Code that looks at canMove alone would
  // take these characters for free to move.
  for (PlayerMovement* c : {&human, &bot}) {
    EXPECT_TRUE(c->isDead);
    EXPECT_TRUE(c->canMove);
    EXPECT_EQ(c->myAnimator->CurrentState(), "Player_Idle");
  }
  EXPECT_FALSE(bot.entity().GetComponent<BotMovement>()->IsEnabled());
  EXPECT_TRUE(playlist.ActiveSelf());

  // Taken right after the end, so any running on during the next 1.4 s shows up as distance.
  const Vec2 humanAt = human.transform().Position().xy();
  human.SwitchGravity();
  EXPECT_FALSE(human.gravitySwitched);
  // The panel must still be closed after 1.4 s and open within the next 0.2 s, which places it at
  // 1.5 s after the end.
  m.f.Seconds(1.4f);
  EXPECT_EQ(panelsOpened, 0);
  EXPECT_LT(Distance(human.transform().Position().xy(), humanAt), 0.05f) << "no more running";
  ASSERT_TRUE(m.f.FramesUntil([&] { return panelsOpened > 0; }, 0.2f));
  EXPECT_NEAR(m.f.Now() - ended, 1.5, 0.021);

  m.f.match->EndGame();
  // Long enough for a second delayed panel to open if the repeated call had started one.
  m.f.Seconds(2.0f);
  EXPECT_EQ(panelsOpened, 1) << "a second end changes nothing";
  EXPECT_EQ(m.f.Count("End Game"), 0u) << "the line belongs to the ends decided on a catch";
}

TEST(DeathManager, SpawnPointsFarFromEveryCharacterAreTheCandidates) {
  struct Case {
    const char* name;
    std::vector<Vec2> points;
    std::vector<Vec2> players;
    std::vector<int> expected;  // indices into `points`, in their order
  };
  // A point qualifies when its nearest player is at least the limit away. The limit starts at 15
  // and drops by 2 until some point passes, down to 3. With points at 12, 8 and 12.5, the tries at
  // 15 and 13 find nothing, and 11 takes the first and the third. In the last case the distances
  // are 2, 2 and 2.5, so even 3 fails and the first point is returned.
  const Case cases[] = {
      {"nobody in the arena: every point", {{-5, 0}, {5, 0}, {0, 5}}, {}, {0, 1, 2}},
      {"one point 20 away, the others 10: only that one", {{10, 0}, {-10, 0}, {0, 20}}, {{0, 0}}, {2}},
      {"exactly 15 away qualifies", {{15, 0}, {14.9f, 0}}, {{0, 0}}, {0}},
      {"the limit steps down by 2: 11 takes 12 and 12.5", {{12, 0}, {8, 0}, {0, -12.5f}}, {{0, 0}}, {0, 2}},
      {"last try at 3 units", {{4, 0}, {0, 4.5f}, {1, 1}}, {{0, 0}}, {0, 1}},
      {"everyone within 3 units of every point: the first point",
       {{0, 0}, {4, 0}, {8, 0}},
       {{0, 2}, {4, 2}, {8, -2.5f}},
       {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Runtime runtime;
    std::vector<engine::Entity*> points;
    DeathManager* match = nullptr;
    {
      engine::Runtime::CreationBatch batch(runtime);
      for (Vec2 at : c.points) {
        engine::Entity& e = runtime.CreateEntity("SpawnPosition");
        e.tag = "SpawnPosition";
        e.transform().localPosition = engine::Vec3{at};
        points.push_back(&e);
      }
      for (Vec2 at : c.players) {
        // A bare entity with the tag is enough: distances are measured to whatever is tagged as a
        // player, whether or not it has a movement component.
        engine::Entity& e = runtime.CreateEntity("someone");
        e.tag = "Player";
        e.transform().localPosition = engine::Vec3{at};
      }
      match = &runtime.CreateEntity("match").AddComponent<DeathManager>();
      // Keeps the controller from spawning seats, whose characters would add to the distances
      // under test.
      match->spawnInitialPlayers = false;
    }
    std::vector<engine::Entity*> expected;
    for (int i : c.expected) expected.push_back(points[static_cast<size_t>(i)]);
    EXPECT_EQ(match->GetFurthestSpawnpoints(1, 15.0f), expected);
  }
}

TEST(DeathManager, ANewCharacterStartsOnAQualifyingPointChosenAtRandom) {
  std::set<int> used;
  // One draw per match and a different seed each time. The seeds are fixed, so the set of points
  // used is the same on every run.
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    MatchSettings setup;
    setup.mode = PlayModeSelection::Countdown;
    Match m(setup, /*arena=*/false);
    m.f.runtime.random().Seed(seed);
    // The tagged entity stays at the origin, so the points at 20 pass the first limit of 15 and
    // those at 10 don't. Only indices 1 and 3 may be picked.
    const Vec2 spots[] = {{10, 0}, {0, 20}, {-10, 0}, {0, -20}};
    {
      engine::Runtime::CreationBatch batch(m.f.runtime);
      for (Vec2 at : spots) {
        engine::Entity& e = m.f.runtime.CreateEntity("SpawnPosition");
        e.tag = "SpawnPosition";
        e.transform().localPosition = engine::Vec3{at};
      }
      engine::Entity& someone = m.f.runtime.CreateEntity("someone");
      someone.tag = "Player";
    }
    // Sets up the seats without the initial spawn; SpawnNewCharacter refuses a seat that the match
    // doesn't have.
    m.f.PrepareSeats(4, 3);
    m.f.match->SpawnNewCharacter(2, 0.0f, true);
    m.f.Frames(1);
    const std::vector<PlayerMovement*> created = m.f.CharactersOfSeat(2);
    ASSERT_EQ(created.size(), 1u);
    const Vec2 at = created[0]->transform().Position().xy();
    ASSERT_TRUE(at == spots[1] || at == spots[3]) << "(" << at.x << ", " << at.y << ") is only 10 from someone";
    used.insert(at == spots[1] ? 1 : 3);
    EXPECT_TRUE(created[0]->isBot);
    EXPECT_EQ(created[0]->entity().GetComponent<BotMovement>()->botID, 2);
  }
  EXPECT_EQ(used.size(), 2u) << "both qualifying points get used";
}

TEST(DeathManager, AMatchHasAtMostTenSeatsWhateverTheSettingsAskFor) {
  struct Case {
    const char* name;
    int humans;
    bool bots;
    int fill;
    // Human seats left after the limit is applied: twelve humans shrink to 10 and leave no room
    // for bots, while 4 humans keep their seats and the bots are cut instead.
    int humanSeats;
    const char* error;  // nullptr: none
  };
  const Case cases[] = {
      {"ten", 4, true, 10, 4, nullptr},
      {"bot fill of 12", 4, true, 12, 4, "a match has at most 10 seats; 12 asked for, playing with 10"},
      {"twelve humans, no bots", 12, false, 10, 10, "a match has at most 10 seats; 12 asked for, playing with 10"},
      {"eleven humans, fill 3", 11, true, 3, 10, "a match has at most 10 seats; 11 asked for, playing with 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchSettings setup{c.humans, c.bots, c.fill, PlayModeSelection::Lives, false, 1};
    Match m(setup);
    ASSERT_NO_FATAL_FAILURE(m.SpawnEveryone());
    DeathManager& match = *m.f.match;
    EXPECT_EQ(match.totalPlayers, 10);
    EXPECT_EQ(match.livesLeft.size(), 10u);
    std::vector<int> seats;
    for (const PlayerMovement* p : m.f.runtime.FindAll<PlayerMovement>()) {
      seats.push_back(p->playerID);
      EXPECT_EQ(p->isBot, p->playerID >= c.humanSeats) << p->playerID;
    }
    EXPECT_EQ(seats, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(m.f.Errors(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});

    // Catches on the last seat and past the tables stay inside them.
    match.SpawnNewCharacter(9, 1.0f, 9 >= c.humanSeats);
    // Seat 10 is the first number past the end. It must be reported and leave the tables alone,
    // while the catch before it takes seat 9 from one life to zero.
    match.SpawnNewCharacter(10, 1.0f, true);
    EXPECT_EQ(match.livesLeft[9], 0);
    // Only the last error is compared, since some cases have already logged the message about the
    // seat limit.
    EXPECT_EQ(m.f.Errors().back(), "no seat 10 in this match; nothing to respawn");
  }
}

TEST(DeathManager, TwelveHumansInTheLevelPlayOnTheTenSeatsItHas) {
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  runtime.log().StartCapture();
  runtime.random().Seed(11);
  content::RegisterLevels(runtime);
  ASSERT_TRUE(runtime.LoadSceneNow(content::LevelSceneName("box")));
  PlayerCountManager* settings = PlayerCountManager::instance.get();
  settings->playerCount = 12;
  settings->botEnabled = false;
  settings->selectedPlayMode = PlayModeSelection::Lives;
  settings->playerLives = 1;
  // Covers the wait before the spawn and one frame for each of the ten seats.
  runtime.StepFrames(30, MatchFixture::kFrameSeconds);
  ASSERT_EQ(runtime.FindAll<PlayerMovement>().size(), 10u);
  runtime.FindFirst<ReadyButton>()->SetReady();

  // The spawn points are crowded, so catches come at once; every one of
  // them goes through the lives, score and label tables.
  runtime.StepFrames(250, MatchFixture::kFrameSeconds);
  const DeathManager* match = DeathManager::instance.get();
  // The message about the limit must be the only error, so none of the catches named a seat
  // outside the match.
  EXPECT_EQ(runtime.log().CapturedTexts(engine::LogLevel::Error),
            (std::vector<std::string>{"a match has at most 10 seats; 12 asked for, playing with 10"}));
  EXPECT_EQ(match->livesLeft.size(), 10u);
  EXPECT_FALSE(match->deadPlayerIDList.empty()) << "seats went out";
  // Without an entry the loop below would pass without checking anything.
  ASSERT_FALSE(StatisticsManager::Instance->statisticsList.empty());
  for (const StatisticsEntry& e : StatisticsManager::Instance->statisticsList) {
    EXPECT_TRUE(e.killerID >= 0 && e.killerID < 10 && e.victimID >= 0 && e.victimID < 10);
  }
}

TEST(DeathManager, RefusesToRespawnASeatOutsideTheMatch) {
  MatchSettings setup;
  setup.humans = 2;
  setup.bots = true;
  setup.fill = 4;
  Match m(setup);
  // There are no seats until the initial spawn has run, so even seat 0 is refused at this point.
  m.f.match->SpawnNewCharacter(0, 0.0f, false);
  EXPECT_EQ(m.f.Errors(), (std::vector<std::string>{"no seat 0 in this match; nothing to respawn"}))
      << "before the spawn";

  ASSERT_NO_FATAL_FAILURE(m.SpawnEveryone());
  // Time has to run here, or a respawn queued by mistake would never come due and the test could
  // not notice it.
  m.f.runtime.time().SetTimeScale(1.0f);
  const std::vector<int> lives = m.f.match->livesLeft;
  const size_t characters = m.f.runtime.FindAll<PlayerMovement>().size();
  // Four seats make 0 to 3 valid; -1 and 4 are the nearest numbers outside on either side.
  for (int seat : {-1, 4, 10, 1000}) m.f.match->SpawnNewCharacter(seat, 0.0f, true);
  m.f.Seconds(0.5f);
  EXPECT_EQ(m.f.Errors(), (std::vector<std::string>{
                              "no seat 0 in this match; nothing to respawn",
                              "no seat -1 in this match; nothing to respawn",
                              "no seat 4 in this match; nothing to respawn",
                              "no seat 10 in this match; nothing to respawn",
                              "no seat 1000 in this match; nothing to respawn",
                          }));
  EXPECT_EQ(m.f.match->livesLeft, lives);
  EXPECT_TRUE(m.f.match->deadPlayerIDList.empty());
  EXPECT_FALSE(m.f.match->gameHasEnded);
  EXPECT_LE(m.f.runtime.FindAll<PlayerMovement>().size(), characters) << "nobody new";
}

TEST(DeathManager, ALevelWithoutSpawnPointsStillPlacesTheCharacter) {
  MatchSettings setup;
  setup.mode = PlayModeSelection::Countdown;
  Match m(setup, /*arena=*/false);
  m.f.PrepareSeats(4, 3);
  // With no points at all the list is empty; the fallback to the first point needs at least one.
  EXPECT_TRUE(m.f.match->GetFurthestSpawnpoints(1, 15.0f).empty());
  m.f.match->SpawnNewCharacter(3, 0.0f, true);
  m.f.Frames(1);
  EXPECT_EQ(m.f.Errors(), (std::vector<std::string>{"the level has no spawn points; seat 3 starts at the origin"}));
  const std::vector<PlayerMovement*> created = m.f.CharactersOfSeat(3);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_LT(created[0]->transform().Position().xy().Length(), 0.2f) << "at the origin, one step on";
}

TEST(DeathManager, LifePickupsAndTheLifetimeRanking) {
  MatchSettings setup;
  setup.humans = 4;
  setup.bots = false;
  Match m(setup);
  ASSERT_NO_FATAL_FAILURE(m.SpawnEveryone());
  DeathManager& match = *m.f.match;
  // Seat 2 goes from 3 lives to 4. Seats -1 and 4 lie just outside the four seats, and their
  // pickups are ignored.
  match.AddPlayerLife(2, 1);
  match.AddPlayerLife(-1, 5);
  match.AddPlayerLife(4, 5);
  EXPECT_EQ(match.livesLeft, (std::vector<int>{3, 3, 4, 3}));

  // Seat 1 goes out first, then seat 3.
  for (int seat : {1, 3}) {
    // Three catches use up the three lives, and only the third puts the seat on the elimination
    // list. No frame runs in between, so no replacement appears.
    for (int life = 0; life < 3; ++life) match.SpawnNewCharacter(seat, 1.0f, false);
    for (PlayerMovement* c : m.f.CharactersOfSeat(seat)) m.f.runtime.Destroy(c->entity());
  }
  ASSERT_FALSE(match.gameHasEnded);
  EXPECT_EQ(match.deadPlayerIDList, (std::vector<int>{3, 1}));
  m.f.Frames(1);
  match.AddLivingPlayersToDeathList();
  // The seats still playing, 2 and 0, go ahead of the eliminated 3 and 1, whose order is kept. The
  // numbers 4 to 9 have no seat in this match and fill the list up to ten.
  EXPECT_EQ(match.deadPlayerIDList, (std::vector<int>{2, 0, 3, 1, 4, 5, 6, 7, 8, 9}));
}

}  // namespace
}  // namespace game
