/*
 * Works the menu through its named controls and checks that each choice reaches the settings
 * registry, the preference store, the match and the next visit to the menu. MenuFixture brings the
 * runtime and the store; a test that needs saved values writes them before it opens the menu,
 * because they are read and repaired on opening. Controls change PlayerCountManager and
 * MapSelectionManager, whose values are saved under fixed keys and come back with the next scene
 * load or the next run. Most tests count game time in fixed steps, but the online one talks to a
 * room service and has to wait in real time.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "engine/ui/ColorPicker.h"
#include "game/content/HeadlessMatch.h"
#include "game/content/OnlinePlay.h"
#include "game/content/StoredSettings.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/StatisticsManager.h"
#include "game/match/StatisticsPanel.h"
#include "game/menu/ColorManager.h"
#include "game/menu/MapSelectionButton.h"
#include "game/menu/MapSelectionManager.h"
#include "game/online/NetworkLeaveRoom.h"
#include "game/online/OnlineRig.h"
#include "tests/game/menu/MenuFixture.h"

namespace game::content {
namespace {

using game::MenuFixture;

// Removes the file at both ends, so that neither a leftover with the same name nor this run's own
// file reaches another test. The process id keeps test programs running side by side apart. The
// path has its value before the constructor's body runs, although it is declared last.
struct TempFile {
  TempFile() { std::filesystem::remove(path); }
  ~TempFile() { std::filesystem::remove(path); }
  std::filesystem::path path = std::filesystem::temp_directory_path() / ("gravitag-menu-" + std::to_string(::getpid()) + ".json");
};

// What every control shows and what the registry holds after the changes
// the test below makes.
void ExpectTheChangedSetup(MenuFixture& menu, engine::Color seat2) {
  // Called on a menu that has just been opened, once after a scene load and once after a restart;
  // the trace names the scene.
  SCOPED_TRACE(menu.runtime.ActiveSceneName());
  EXPECT_EQ(menu.Text("PlayerCountText"), "3 Players");
  EXPECT_EQ(menu.Get<engine::Slider>("BotCountSlider").Value(), 6.0f);
  EXPECT_TRUE(menu.Get<engine::Toggle>("LivesToggle").IsOn());
  EXPECT_FALSE(menu.Get<engine::Toggle>("CountdownToggle").IsOn());
  // The slider holds a position, not a number of lives: position 0 means 2 lives and position 8
  // means 10, so position 2 gives the 4 lives expected below.
  EXPECT_EQ(menu.Get<engine::Slider>("LivesSlider").Value(), 2.0f);
  EXPECT_EQ(menu.Get<engine::Slider>("TimeSlider").Value(), 3.0f);
  EXPECT_TRUE(menu.Get<engine::Toggle>("TeamToggle").IsOn());
  EXPECT_FALSE(menu.Get<engine::Toggle>("ShieldToggle").IsOn());
  EXPECT_FALSE(menu.Get<engine::Toggle>("CrystalsToggle").IsOn());
  EXPECT_EQ(menu.Body(2), seat2);
  // The argument is the place in the list of arenas, not the map id that ends the store's keys.
  EXPECT_FALSE(MapSelectionManager::Instance->IsAllowed(1));
  EXPECT_TRUE(MapSelectionManager::Instance->IsAllowed(0));
  // The bots switch comes round a second of game time in (after the
  // scene's short freeze).
  menu.Run(1.5f);
  EXPECT_FALSE(menu.Get<engine::Toggle>("BotsToggle").IsOn());
  const PlayerCountManager& settings = *PlayerCountManager::instance;
  EXPECT_EQ(settings.playerCount, 3);
  EXPECT_FALSE(settings.botEnabled);
  // The bot count keeps its value although the bots are switched off; the two are separate
  // settings.
  EXPECT_EQ(settings.minPlayersBotFillCount, 6);
  EXPECT_EQ(settings.selectedPlayMode, PlayModeSelection::Lives);
  EXPECT_EQ(settings.playerLives, 4);
  EXPECT_TRUE(settings.isTeamGame);
  EXPECT_FALSE(settings.allowShields);
  EXPECT_FALSE(settings.allCrystals);
}

TEST(MenuScene, EverySettingOutlivesASceneLoadAndARestartUnderItsKey) {
  // Declared first and so destroyed last, after the menus that use the file as their store.
  TempFile file;
  engine::Color seat2;
  const int boxMapId = MenuFixture::Arenas()[1].mapId;
  {
    // The block is the first run. Its fixture is gone before the file is read and before the
    // second fixture opens it, as in a real restart. The log is declared before the menu because
    // the store is built with it and must not outlive it.
    engine::Log log;
    MenuFixture menu(std::make_unique<engine::FilePreferenceStore>(file.path, log));
    menu.OpenMenuAndRun();
    // Lets the bots switch come round first, as BotsToggle is pressed below.
    menu.Run(1.2f);
    // From the 1 player of an empty store, two presses lead to 3.
    ASSERT_TRUE(menu.Press("IncreasePlayers"));
    ASSERT_TRUE(menu.Press("IncreasePlayers"));
    menu.Slide("BotCountSlider", 6.0f);
    ASSERT_TRUE(menu.Press("BotsToggle"));
    menu.Slide("TimeSlider", 3.0f);
    // The two modes exclude each other: this press also turns the countdown toggle off, as the
    // later check expects.
    ASSERT_TRUE(menu.Press("LivesToggle"));
    menu.Slide("LivesSlider", 2.0f);
    ASSERT_TRUE(menu.Press("TeamToggle"));
    ASSERT_TRUE(menu.Press("ShieldToggle"));
    ASSERT_TRUE(menu.Press("CrystalsToggle"));

    ASSERT_TRUE(menu.Press("ColoursButton"));
    menu.runtime.Step(MenuFixture::kFrameSeconds);
    // The screen starts at seat 0, so two presses select seat 2, saved as ColorPlayer2.
    ASSERT_TRUE(menu.Press("NextPlayer"));
    ASSERT_TRUE(menu.Press("NextPlayer"));
    // A colour the file holds exactly.
    menu.Get<engine::ColorPicker>("ColorPicker").SetColor(*ParseHexColor("#E61A99FF"));
    // Read back from the picker, so the later checks compare with the colour it really holds, not
    // with the one it was given.
    seat2 = menu.Get<engine::ColorPicker>("ColorPicker").GetColor();
    ASSERT_TRUE(menu.Press("ApplyColorsButton"));

    ASSERT_TRUE(menu.Press("ArenasButton"));
    menu.runtime.Step(MenuFixture::kFrameSeconds);
    for (MapSelectionButton* b : menu.screens().arenas->GetComponentsInChildren<MapSelectionButton>()) {
      if (b->mapManagerMapID == 1) {
        ASSERT_TRUE(b->entity().GetComponent<engine::Button>()->Press());
      }
    }
    // Shows that the loop found its button and that the press took effect; with no such button it
    // would pass in silence.
    ASSERT_FALSE(MapSelectionManager::Instance->IsAllowed(1));
    {
    }
    ASSERT_TRUE(menu.Press("ArenasBackButton"));

    // First the same run with the scene loaded anew; the restart follows further down.
    menu.runtime.LoadSceneNow(kMenuScene);
    menu.runtime.Step(MenuFixture::kFrameSeconds);
    ExpectTheChangedSetup(menu, seat2);
    EXPECT_TRUE(menu.runtime.log().CapturedTexts(engine::LogLevel::Error).empty());
  }

  // Every value under its key, in its form.
  std::ifstream in(file.path);
  // The file is parsed directly, not through the store, so that the names of the keys and the form
  // of the values are tested too.
  const nlohmann::json saved = nlohmann::json::parse(in);
  struct Expected {
    const char* key;
    nlohmann::json value;
  };
  // Switches are saved as 0 or 1. GameTimer holds the slider's position, 3, while PlayerLivesMax
  // holds the number of lives, 4, and not the slider's position 2.
  const Expected expected[] = {
      {"PlayerCount", 3},       {"BotsEnabled", 0},  {"BotCount", 6},      {"PlayModeCL", "Lives"},
      {"GameTimer", 3},         {"PlayerLivesMax", 4}, {"TeamMode", 1},    {"ShieldAllowed", 0},
      {"CrystalsAllowed", 0},   {"ColorPlayer2", FormatHexColor(seat2)},
  };
  for (const Expected& e : expected) {
    ASSERT_TRUE(saved.contains(e.key)) << e.key;
    EXPECT_EQ(saved[e.key], e.value) << e.key;
    // The JSON library takes 3 and 3.0 as equal, so the comparison above would let a number of the
    // wrong kind through.
    EXPECT_EQ(saved[e.key].is_number_integer(), e.value.is_number_integer()) << e.key;
    EXPECT_EQ(saved[e.key].is_string(), e.value.is_string()) << e.key;
  }
  // The key ends in the arena's map id, which need not be its place in the list.
  EXPECT_EQ(saved["AllowedGameScenes" + std::to_string(boxMapId)], 0);
  EXPECT_EQ(saved["AllowedGameScenes" + std::to_string(MenuFixture::Arenas()[0].mapId)], 1);
  // All the seats have their colour saved, not just the one that was changed.
  for (int seat = 0; seat < kMaxSeats; ++seat) EXPECT_TRUE(saved.contains("ColorPlayer" + std::to_string(seat))) << seat;

  // A new run on the same file.
  engine::Log log;
  // Nothing but the file passes from the first run to this one, so what the menu shows now was
  // read from it.
  MenuFixture menu(std::make_unique<engine::FilePreferenceStore>(file.path, log));
  menu.OpenMenuAndRun();
  ExpectTheChangedSetup(menu, seat2);
  EXPECT_EQ(PlayerCountManager::instance->playerLives, 4);

  // And the match is played as set up: three humans, no bots, the hall.
  ASSERT_TRUE(menu.Press("PlayButton"));
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  EXPECT_EQ(menu.runtime.ActiveSceneName(), MenuFixture::Arenas()[0].sceneName);
  ASSERT_TRUE(menu.runtime.StepUntil([&] { return InitialSpawnFinished(menu.runtime); }, 5.0f, MenuFixture::kFrameSeconds));
  // Three and not the saved 6, because the bots are switched off and no seats are filled up.
  EXPECT_EQ(DeathManager::instance->totalPlayers, 3);
}

// A hand-edited store: every value the menu cannot offer opens the menu on
// a valid one, says so, and is written back repaired.
TEST(MenuScene, AStoreWithValuesTheMenuCannotOfferOpensOnValidOnes) {
  using Value = std::variant<int, float, std::string>;
  // One broken value: its key, what the store holds, what the opened menu must show, and what the
  // store must hold afterwards.
  struct Case {
    const char* key;
    Value stored;
    std::function<void(MenuFixture&)> expect;
    Value repaired;
  };
  // These helpers return the check itself. The text is kept as a pointer, which is enough for
  // string literals, as they last as long as the program.
  auto players = [](const char* text) {
    return [text](MenuFixture& m) {
      EXPECT_EQ(m.Text("PlayerCountText"), text);
    };
  };
  auto timeAt = [](float p) {
    return [p](MenuFixture& m) {
      EXPECT_EQ(m.Get<engine::Slider>("TimeSlider").Value(), p);
    };
  };
  auto countdown = [](MenuFixture& m) {
    EXPECT_TRUE(m.Get<engine::Toggle>("CountdownToggle").IsOn());
    EXPECT_EQ(PlayerCountManager::instance->selectedPlayMode, PlayModeSelection::Countdown);
  };
  auto livesAt = [](float p) {
    return [p](MenuFixture& m) {
      EXPECT_EQ(m.Get<engine::Slider>("LivesSlider").Value(), p);
    };
  };
  // Looks at the slider and the registry, since a repair must reach both.
  auto botsAt = [](float n) {
    return [n](MenuFixture& m) {
      EXPECT_EQ(m.Get<engine::Slider>("BotCountSlider").Value(), n);
      EXPECT_EQ(PlayerCountManager::instance->minPlayersBotFillCount, static_cast<int>(n));
    };
  };
  auto toggle = [](const char* name, bool on) {
    return [name, on](MenuFixture& m) {
      EXPECT_EQ(m.Get<engine::Toggle>(name).IsOn(), on);
    };
  };
  // A whole number out of range goes to the nearer end: 99 players become 10, a bot count of 0
  // becomes 2. A value of the wrong type goes to the default, so 2.5 players become 1 and are not
  // rounded to 2 or 3. A switch that is neither 0 nor 1 goes to its default as well, which is off
  // for TeamMode and on for ShieldAllowed.
  const Case cases[] = {
      {"PlayerCount", 0, players("1 Player"), 1},
      {"PlayerCount", 99, players("10 Players"), 10},
      {"PlayerCount", std::string("three"), players("1 Player"), 1},
      {"PlayerCount", 2.5f, players("1 Player"), 1},
      {"GameTimer", 7, timeAt(4.0f), 4},
      {"GameTimer", -2, timeAt(0.0f), 0},
      {"GameTimer", std::string("long"), timeAt(1.0f), 1},
      {"PlayModeCL", std::string("Survival"), countdown, std::string("Countdown")},
      {"PlayModeCL", 1, countdown, std::string("Countdown")},
      {"PlayerLivesMax", 0, livesAt(0.0f), 2},
      {"PlayerLivesMax", 50, livesAt(8.0f), 10},
      {"BotCount", 0, botsAt(2.0f), 2},
      {"BotCount", 11, botsAt(10.0f), 10},
      {"BotsEnabled", 7, toggle("BotsToggle", true), 1},
      {"TeamMode", 2, toggle("TeamToggle", false), 0},
      {"ShieldAllowed", -1, toggle("ShieldToggle", true), 1},
      {"CrystalsAllowed", std::string("no"), toggle("CrystalsToggle", true), 1},
      {"AllowedGameScenes1", 5, [](MenuFixture&) { EXPECT_TRUE(MapSelectionManager::Instance->IsAllowed(0)); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // A new menu for each case, so that one broken value stands alone in the store and exactly one
    // error can be expected.
    MenuFixture menu;
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          // The value is stored under its own type. The branches have to be settled at compile
          // time, because the lambda is built for each type and a string, for one, would not
          // compile as an argument of SetInt.
          if constexpr (std::is_same_v<T, int>) menu.prefs().SetInt(c.key, v);
          if constexpr (std::is_same_v<T, float>) menu.prefs().SetFloat(c.key, v);
          if constexpr (std::is_same_v<T, std::string>) menu.prefs().SetString(c.key, v);
        },
        c.stored);
    menu.OpenMenuAndRun();
    c.expect(menu);
    const std::vector<std::string> errors = menu.runtime.log().CapturedTexts(engine::LogLevel::Error);
    // Has to stop the test when it fails, as the first error is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("\"") + c.key + "\""), std::string::npos) << errors[0];
    std::visit(
        [&](const auto& v) {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, int>) {
            // The fallback is a value that no case expects, so a missing key cannot pass for a
            // repaired one. Floats need no branch here, because no repaired value is one.
            EXPECT_EQ(menu.prefs().GetInt(c.key, -100), v);
          }
          if constexpr (std::is_same_v<T, std::string>) {
            EXPECT_EQ(menu.prefs().GetString(c.key, "?"), v);
          }
        },
        c.repaired);
    // Opened again on the repaired store: nothing more to say.
    menu.runtime.log().ClearCaptured();
    menu.runtime.LoadSceneNow(kMenuScene);
    menu.runtime.Step(MenuFixture::kFrameSeconds);
    EXPECT_TRUE(menu.runtime.log().CapturedTexts(engine::LogLevel::Error).empty());
  }
}

// Looks below the results panel only. Null when there is no panel or no such button, so it can be
// asked again and again while a match is still running.
engine::Entity* ResultsButton(const char* name) {
  StatisticsPanel* panel = StatisticsPanel::Instance.get();
  return panel ? MenuFixture::Find(panel->entity(), name) : nullptr;
}

// Play from the menu, back to the menu from the results, play again from the
// results: the settings stay all along, each match starts from zero.
TEST(MenuScene, TheRoadRunsFromTheMenuToTheResultsAndBack) {
  MenuFixture menu;
  menu.prefs().SetInt("PlayerCount", 2);
  menu.prefs().SetInt("GameTimer", 0);
  // The number of players to fill up to, not the number of bots: with two humans, 4 gives two bots
  // and the total of four checked below.
  menu.prefs().SetInt("BotCount", 4);
  menu.OpenMenuAndRun();
  auto playToTheResults = [&] {
    ASSERT_TRUE(menu.runtime.StepUntil([&] { return InitialSpawnFinished(menu.runtime); }, 5.0f, MenuFixture::kFrameSeconds));
    EXPECT_EQ(DeathManager::instance->totalPlayers, 4);
    // Position 0 of the time slider stands for half a minute.
    EXPECT_EQ(PlayerCountManager::instance->timeForGame, 30.0f);
    ASSERT_TRUE(PressReady(menu.runtime));
    // The match takes 30 seconds, which leaves five for the results to come up. The button must be
    // active too, as it may exist before it is shown.
    ASSERT_TRUE(menu.runtime.StepUntil(
        [&] {
          engine::Entity* button = ResultsButton("MenuButton");
          return button && button->ActiveInHierarchy();
        },
        35.0f, MenuFixture::kFrameSeconds));
  };

  ASSERT_TRUE(menu.Press("PlayButton"));
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  const std::string arena = menu.runtime.ActiveSceneName();
  ASSERT_NE(arena, kMenuScene);
  playToTheResults();
  ASSERT_TRUE(ResultsButton("MenuButton")->GetComponent<engine::Button>()->Press());
  menu.runtime.StepFrames(2, MenuFixture::kFrameSeconds);
  ASSERT_EQ(menu.runtime.ActiveSceneName(), kMenuScene);
  EXPECT_EQ(menu.Text("PlayerCountText"), "2 Players");
  EXPECT_EQ(menu.Text("TimeText"), MatchLengthTexts()[0]);
  // Coming back to the menu must not put a second registry beside the one that holds the settings.
  EXPECT_EQ(menu.runtime.FindAll<PlayerCountManager>().size(), 1u);

  // The menu scene starts with a short freeze; Play is pressed once game time runs at full speed
  // again.
  ASSERT_TRUE(menu.runtime.StepUntil([&] { return menu.runtime.time().TimeScale() == 1.0f; }, 1.0f, MenuFixture::kFrameSeconds));
  ASSERT_TRUE(menu.Press("PlayButton"));
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  const std::string second = menu.runtime.ActiveSceneName();
  playToTheResults();
  ASSERT_TRUE(ResultsButton("PlayAgainButton")->GetComponent<engine::Button>()->Press());
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  // Playing again stays in the arena just played instead of going through the menu.
  EXPECT_EQ(menu.runtime.ActiveSceneName(), second);
  EXPECT_TRUE(StatisticsManager::Instance->statisticsList.empty());
  playToTheResults();
}

TEST(MenuScene, AStoreThatForbidsEveryArenaOpensWithAllOfThemAllowed) {
  MenuFixture menu;
  for (const MenuArena& arena : MenuFixture::Arenas()) menu.prefs().SetInt("AllowedGameScenes" + std::to_string(arena.mapId), 0);
  menu.OpenMenuAndRun();
  EXPECT_EQ(MapSelectionManager::Instance->AllowedCount(), static_cast<int>(MenuFixture::Arenas().size()));
  // One message for the whole store, not one per arena.
  EXPECT_EQ(menu.runtime.log().CapturedTexts(engine::LogLevel::Error),
            (std::vector<std::string>{"the saved arena choices forbid every arena; every arena is allowed again"}));
  ASSERT_TRUE(menu.Press("PlayButton"));
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  EXPECT_NE(menu.runtime.ActiveSceneName(), kMenuScene);
}

TEST(MenuScene, TheOnlineEntryOpensTheOnlineArenaAndALostConnectionLeadsBackToTheMenu) {
  OnlineRig rig;  // its room service only; the menu's game is the one device
  MenuFixture menu;
  // The command line's server wins over a setting that names none.
  menu.prefs().SetString(kOnlineServerKey, "nowhere");
  // Set before the menu opens. The port is the one on which the rig's room service listens on this
  // machine.
  LocalRoomService::Ensure(menu.runtime).startOptions.server = "127.0.0.1:" + std::to_string(rig.Port());
  menu.OpenMenuAndRun();
  // The network needs real time to answer: frames at most ten times faster.
  const auto stepUntil = [&](const std::function<bool()>& condition) {
    // The limit is real time, unlike that of StepUntil, which counts game time. When it runs out
    // the result is false, so the test fails instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      menu.runtime.Step(MenuFixture::kFrameSeconds);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  };
  const auto session = [&]() -> net::RoomSession* {
    // The session is looked up per runtime, so the menu's runtime has to be the current one while
    // the instance is read.
    engine::Runtime::Scope scope(menu.runtime);
    return net::RoomSession::instance.get();
  };

  // The remote online switch opens the entry a second after the menu
  // starts (with no remote settings, online play is on).
  EXPECT_FALSE(menu.Press("OnlineButton"));
  menu.Run(1.1f);
  ASSERT_TRUE(menu.Press("OnlineButton"));
  ASSERT_TRUE(stepUntil([&] { return menu.runtime.ActiveSceneName() == OnlineSceneName(kOnlineArena); }));
  ASSERT_TRUE(stepUntil([&] {
    for (PlayerMovementOnline* c : menu.runtime.FindAll<PlayerMovementOnline>()) {
      // The player's own character has arrived when it is no bot, has a player number and its view
      // belongs to the local actor. The session may still be null at first, so it is tested before
      // it is used.
      if (!c->IsBot() && c->playerID >= 0 && session() && c->View()->owner == session()->LocalActor()) return true;
    }
    return false;
  }));
  // Shows that the server from the start options was used and not the one in the store.
  EXPECT_EQ(session()->EndpointPort(), rig.Port());

  // The service goes away while the player is in the room, which must bring up the message panel
  // with the reason.
  rig.Service().Stop();
  NetworkLeaveRoom* leave = menu.runtime.FindFirst<NetworkLeaveRoom>();
  ASSERT_NE(leave, nullptr);
  ASSERT_TRUE(stepUntil([&] { return leave->messagePanel->ActiveSelf(); }));
  EXPECT_EQ(leave->messageText->text, "Connection lost (server shutdown).");
  engine::Button* back = leave->messagePanel->GetComponentInChildren<engine::Button>();
  ASSERT_NE(back, nullptr);
  {
    // The button is pressed directly and outside a step, so the runtime is made the current one by
    // hand.
    engine::Runtime::Scope scope(menu.runtime);
    ASSERT_TRUE(back->Press());
  }
  menu.runtime.StepFrames(2, MenuFixture::kFrameSeconds);
  EXPECT_EQ(menu.runtime.ActiveSceneName(), kMenuScene);
  EXPECT_EQ(menu.Text("PlayerCountText"), "1 Player");
}

}  // namespace
}  // namespace game::content
