/*
 * Checks that one registry of match options stays alive across scene loads, that later copies
 * remove themselves, and which values a new one starts with. PlayerCountManager::instance is the
 * shared state that decides which registry stays. Creation and loading take effect when a
 * CreationBatch or scene load ends, the rule for a lone human needs a Step, and the seat queries
 * work on a bare object. Cases that build a new Runtime each time rely on the registry of the
 * previous one no longer counting as the first.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Runtime.h"
#include "game/match/PlayerCountManager.h"

namespace game {
namespace {

// Records whether the engine ever started the entity it sits on.
class StartProbe : public engine::Component {
 public:
  bool started = false;
  void Start() override { started = true; }
};

// The menu scene as far as the registry is concerned: every load brings a
// fresh registry along, with a probe beside it.
void RegisterMenu(engine::Runtime& runtime) {
  runtime.RegisterScene("menu", [](engine::Runtime& rt) {
    engine::Entity& e = rt.CreateEntity("PlayerCountManager");
    e.AddComponent<PlayerCountManager>();
    // The probe shares the registry's entity, so counting probes tells whether a copy removed the
    // whole entity or just its own component.
    e.AddComponent<StartProbe>();
  });
  // An empty scene, so loading it brings no second registry and the first has to survive the
  // change by itself.
  runtime.RegisterScene("level", [](engine::Runtime&) {});
}

TEST(PlayerCountManager, FirstRegistryWinsAndKeepsItsValuesAcrossSceneLoads) {
  engine::Runtime runtime;
  RegisterMenu(runtime);
  ASSERT_TRUE(runtime.LoadSceneNow("menu"));
  PlayerCountManager* first = PlayerCountManager::instance.get();
  ASSERT_NE(first, nullptr);
  runtime.Step(0.02f);

  // Every value set here differs from its default, for example 3 humans against 4, a fill of 6
  // against 10 and 90 seconds against 60, so a reset to defaults would show up in the checks
  // below.
  first->playerCount = 3;
  first->botEnabled = false;
  first->minPlayersBotFillCount = 6;
  first->selectedPlayMode = PlayModeSelection::Lives;
  first->timeForGame = 90.0f;
  first->playerLives = 5;
  first->isTeamGame = true;
  first->allowShields = false;
  // A copy loading its saved lives would overwrite the 5 chosen above.
  runtime.preferences().SetInt("PlayerLivesMax", 8);

  ASSERT_TRUE(runtime.LoadSceneNow("level"));
  ASSERT_TRUE(runtime.LoadSceneNow("menu"));
  EXPECT_EQ(PlayerCountManager::instance.get(), first);
  ASSERT_EQ(runtime.FindAll<PlayerCountManager>().size(), 1u) << "the menu's second registry removed itself";
  EXPECT_EQ(runtime.FindAll<StartProbe>().size(), 1u) << "the copy took its whole entity with it";

  EXPECT_EQ(first->playerCount, 3);
  EXPECT_FALSE(first->botEnabled);
  EXPECT_EQ(first->minPlayersBotFillCount, 6);
  EXPECT_EQ(first->selectedPlayMode, PlayModeSelection::Lives);
  EXPECT_EQ(first->timeForGame, 90.0f);
  EXPECT_EQ(first->playerLives, 5);
  EXPECT_TRUE(first->isTeamGame);
  EXPECT_FALSE(first->allowShields);
}

TEST(PlayerCountManager, SecondCopyIsGoneBeforeItsFirstFrame) {
  engine::Runtime runtime;
  RegisterMenu(runtime);
  ASSERT_TRUE(runtime.LoadSceneNow("menu"));
  engine::Ref<PlayerCountManager> first = PlayerCountManager::instance;

  // Held as Refs because both components are gone when the batch ends; a Ref then tests false,
  // where a plain pointer could not be checked.
  engine::Ref<PlayerCountManager> copy;
  engine::Ref<StartProbe> copyProbe;
  {
    // The copy removes itself when this block closes, before any Step has run, so the checks right
    // after it need no frame.
    engine::Runtime::CreationBatch batch(runtime);
    engine::Entity& e = runtime.CreateEntity("copy");
    copy = &e.AddComponent<PlayerCountManager>();
    copyProbe = &e.AddComponent<StartProbe>();
  }
  EXPECT_FALSE(copy) << "removed on creation";
  EXPECT_FALSE(copyProbe);
  EXPECT_EQ(PlayerCountManager::instance, first);
  runtime.Step(0.02f);
  // The remaining probe is the one beside the first registry.
  EXPECT_EQ(runtime.FindAll<StartProbe>().size(), 1u);
}

TEST(PlayerCountManager, FreshRegistryHoldsTheDefaultsAndLoadsOnlyTheSavedLives) {
  struct Case {
    const char* name;
    // When false the key is missing from the store altogether and storedLives is ignored, which is
    // different from a stored 0.
    bool storeHasLives;
    int storedLives;
    bool loadSaved;
    int expectedLives;
  };
  const Case cases[] = {
      {"first start, empty store", false, 0, true, 3},
      {"saved lives", true, 7, true, 7},
      {"saved lives, loading switched off", true, 7, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Runtime runtime;
    auto store = std::make_unique<engine::MemoryPreferenceStore>();
    if (c.storeHasLives) store->SetInt("PlayerLivesMax", c.storedLives);
    // Keys the menu owns: the registry must not read them.
    store->SetInt("PlayerCount", 2);
    store->SetInt("BotCount", 5);
    store->SetInt("TeamMode", 1);
    // Has to come before the registry is created, because the saved lives are read as soon as the
    // batch below ends.
    runtime.SetPreferences(std::move(store));

    PlayerCountManager* registry = nullptr;
    {
      engine::Runtime::CreationBatch batch(runtime);
      registry = &runtime.CreateEntity("registry").AddComponent<PlayerCountManager>();
      // Still in time, since the batch holds back start-up. With false, the stored 7 stays unread
      // and the lives remain at 3.
      registry->loadSavedOptionsOnStart = c.loadSaved;
    }
    EXPECT_EQ(registry->playerLives, c.expectedLives);
    // The store holds 2 under PlayerCount, so a 4 here shows that the key was left alone.
    EXPECT_EQ(registry->playerCount, 4);
    EXPECT_TRUE(registry->botEnabled);
    EXPECT_EQ(registry->minPlayersBotFillCount, 10);
    EXPECT_TRUE(registry->allowShields);
    EXPECT_TRUE(registry->allCrystals);
    EXPECT_EQ(registry->selectedPlayMode, PlayModeSelection::Countdown);
    EXPECT_EQ(registry->timeForGame, 60.0f);
    EXPECT_FALSE(registry->isTeamGame);
    EXPECT_TRUE(registry->entity().DontDestroyOnLoad());
  }
}

TEST(PlayerCountManager, LoneHumanGetsBotsBackOneFrameLater) {
  struct Case {
    int playerCount;
    bool botsAfterFrame;
  };
  // Only a count of exactly one brings the bots back; 0 is included to show that the rule is not
  // "fewer than two".
  const Case cases[] = {{1, true}, {2, false}, {4, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.playerCount);
    engine::Runtime runtime;
    PlayerCountManager* registry = nullptr;
    {
      engine::Runtime::CreationBatch batch(runtime);
      registry = &runtime.CreateEntity("registry").AddComponent<PlayerCountManager>();
    }
    // Gets the registry's first frame out of the way, so the second Step tests the rule that runs
    // every frame and not something done at start-up.
    runtime.Step(0.02f);
    registry->playerCount = c.playerCount;
    registry->botEnabled = false;
    EXPECT_FALSE(registry->botEnabled) << "nothing happens between frames";
    runtime.Step(0.02f);
    EXPECT_EQ(registry->botEnabled, c.botsAfterFrame);
  }
}

TEST(PlayerCountManager, TotalPlayerCountFillsUpWithBotsOnlyWhenBotsAreOn) {
  struct Case {
    int playerCount;
    int fill;
    bool bots;
    int total;
  };
  // With bots on, the total is the larger of the two numbers: 4 humans with a fill of 10 give 10,
  // 6 with a fill of 2 give 6. With bots off the fill is ignored. The last case shows that the
  // total is not capped at ten.
  const Case cases[] = {
      {4, 10, true, 10},  {6, 2, true, 6}, {4, 10, false, 4},  {6, 2, false, 6},
      {10, 10, true, 10}, {1, 0, true, 1}, {12, 10, true, 12},
  };
  PlayerCountManager registry;  // the queries need no runtime
  for (const Case& c : cases) {
    registry.playerCount = c.playerCount;
    registry.minPlayersBotFillCount = c.fill;
    registry.botEnabled = c.bots;
    EXPECT_EQ(registry.GetTotalPlayerCount(), c.total)
        << c.playerCount << " humans, fill " << c.fill << ", bots " << (c.bots ? "on" : "off");
  }
}

TEST(PlayerCountManager, SeatsFromTheHumanCountOnAreBots) {
  PlayerCountManager registry;
  for (int humans : {1, 4, 10}) {
    registry.playerCount = humans;
    EXPECT_FALSE(registry.PlayerIDIsBot(0)) << humans;
    // Seats count from 0, so with 4 humans seat 3 is the last human one and seat 4 the first bot.
    EXPECT_FALSE(registry.PlayerIDIsBot(humans - 1)) << humans;
    EXPECT_TRUE(registry.PlayerIDIsBot(humans)) << humans;
    // Reaches past the ten seats, up to 19 for ten humans; such numbers still count as bots.
    EXPECT_TRUE(registry.PlayerIDIsBot(9 + humans)) << humans;
  }
}

}  // namespace
}  // namespace game
