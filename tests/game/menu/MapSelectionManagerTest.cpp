/*
 * Checks which arenas may be drawn for a match, how the arena buttons change that choice, and how
 * it is stored. Tests address an arena by its place in the list, while the store names it by its
 * map id, so the key helper translates between the two. The registry survives scene loads, which
 * lets tests go on using it after an arena has replaced the menu. Its main rule is that at least
 * one arena stays allowed, so the order in which buttons are pressed matters.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "game/menu/MapSelectionButton.h"
#include "game/menu/MapSelectionManager.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

// The menu offers the arenas in this order, with these map ids.
const std::vector<content::MenuArena>& kArenas = MenuFixture::Arenas();

// Despite its name, mapManagerMapID is compared with the arena's place in the list, not with its
// map id. An index without a button throws, which fails the test instead of returning a null
// reference.
engine::Entity& ArenaButton(MenuFixture& menu, size_t index) {
  for (MapSelectionButton* button : menu.screens().arenas->GetComponentsInChildren<MapSelectionButton>()) {
    if (button->mapManagerMapID == static_cast<int>(index)) return button->entity();
  }
  throw std::runtime_error("no button for arena " + std::to_string(index));
}

// Returns the tick and also checks that the cross shows the opposite, so every call tests that the
// two agree.
bool Ticked(MenuFixture& menu, size_t index) {
  engine::Entity& button = ArenaButton(menu, index);
  const bool check = MenuFixture::Find(button, "CheckMark")->ActiveSelf();
  EXPECT_NE(check, MenuFixture::Find(button, "Cross")->ActiveSelf()) << "a tick or a cross, never both";
  return check;
}

bool PressArena(MenuFixture& menu, size_t index) { return ArenaButton(menu, index).GetComponent<engine::Button>()->Press(); }

// Built from the map id, not from the index: an arena with map id 7 uses "AllowedGameScenes7"
// wherever it stands in the list.
std::string Key(size_t index) { return "AllowedGameScenes" + std::to_string(kArenas[index].mapId); }

// A failed ASSERT leaves only this helper, not the test that called it. The extra frame lets the
// buttons on the newly shown screen start.
void OpenArenas(MenuFixture& menu) {
  menu.OpenMenu();
  ASSERT_TRUE(menu.Press("ArenasButton"));
  menu.runtime.Step(MenuFixture::kFrameSeconds);
}

TEST(MapSelectionManager, AnEmptyStoreAllowsEveryArenaAndEveryButtonIsTicked) {
  ASSERT_GE(kArenas.size(), 2u);
  MenuFixture menu;
  OpenArenas(menu);
  for (size_t i = 0; i < kArenas.size(); ++i) {
    EXPECT_TRUE(Ticked(menu, i)) << i;
    EXPECT_FALSE(menu.prefs().HasKey(Key(i))) << "nothing written until a choice changes";
  }
  EXPECT_TRUE(MapSelectionManager::Instance->entity().DontDestroyOnLoad());
}

TEST(MapSelectionManager, PlayLoadsOnlyAllowedArenasAndEachOfThemComesUp) {
  MenuFixture menu;
  for (size_t i = 0; i < kArenas.size(); ++i) {
    // Stores a refusal for every arena but the second. That one has no key, and a missing key
    // counts as allowed.
    if (i != 1) menu.prefs().SetInt(Key(i), 0);
  }
  menu.OpenMenu();
  for (int press = 0; press < 20; ++press) {
    // The menu has to be loaded again for each press, because Play leaves it for an arena.
    menu.runtime.LoadSceneNow(content::kMenuScene);
    menu.runtime.Step(MenuFixture::kFrameSeconds);
    ASSERT_TRUE(menu.Press("PlayButton"));
    menu.runtime.Step(MenuFixture::kFrameSeconds);
    ASSERT_EQ(menu.runtime.ActiveSceneName(), kArenas[1].sceneName) << "press " << press;
  }

  // With every arena allowed, each comes up.
  for (size_t i = 0; i < kArenas.size(); ++i) MapSelectionManager::Instance->SetAllowedGameScene(static_cast<int>(i), true);
  std::set<std::string> played;
  for (int press = 0; press < 100; ++press) {
    // Called on the registry directly, with no menu in between: it is still there after the arena
    // scene has loaded.
    MapSelectionManager::Instance->LoadRandomAllowedMap();
    menu.runtime.Step(MenuFixture::kFrameSeconds);
    played.insert(menu.runtime.ActiveSceneName());
  }
  EXPECT_EQ(played.size(), kArenas.size());
}

TEST(MapSelectionManager, ForbiddingTheLastAllowedArenaIsRefusedWithAHint) {
  MenuFixture menu;
  OpenArenas(menu);
  engine::Entity& hint = menu.Named("LastArenaHint");
  // Starts at 1, so that arena 0 is the only one left. None of these presses is refused, and the
  // hint stays hidden.
  for (size_t i = 1; i < kArenas.size(); ++i) ASSERT_TRUE(PressArena(menu, i));
  for (size_t i = 1; i < kArenas.size(); ++i) EXPECT_EQ(menu.prefs().GetInt(Key(i), -1), 0);
  EXPECT_FALSE(hint.ActiveSelf());

  // The press itself is taken, so it returns true; it is the change that is refused.
  ASSERT_TRUE(PressArena(menu, 0));
  EXPECT_TRUE(Ticked(menu, 0)) << "the last arena stays allowed";
  EXPECT_TRUE(MapSelectionManager::Instance->IsAllowed(0));
  EXPECT_EQ(menu.prefs().GetInt(Key(0), -1), 1);
  EXPECT_TRUE(hint.ActiveSelf());
  menu.Run(3.1f);
  EXPECT_FALSE(hint.ActiveSelf()) << "the hint goes after a while";

  // Allowing another lets the first go.
  ASSERT_TRUE(PressArena(menu, 1));
  ASSERT_TRUE(PressArena(menu, 0));
  EXPECT_FALSE(Ticked(menu, 0));
  EXPECT_TRUE(Ticked(menu, 1));
  EXPECT_FALSE(hint.ActiveSelf());
}

TEST(MapSelectionManager, ChoicesAreStoredByMapIdAndOutliveTheRun) {
  // The process id keeps test runs at the same time from sharing a file, and the removal below
  // clears one left by an earlier process with the same id.
  const std::filesystem::path file = std::filesystem::temp_directory_path() / ("gravitag-maps-" + std::to_string(::getpid()) + ".json");
  std::filesystem::remove(file);
  {
    // Declared before the menu, so it is destroyed after the store that was given it. The block
    // ends the first run completely before the second opens the same file.
    engine::Log log;
    MenuFixture menu(std::make_unique<engine::FilePreferenceStore>(file, log));
    OpenArenas(menu);
    ASSERT_TRUE(PressArena(menu, 1));
    EXPECT_EQ(menu.prefs().GetInt(Key(1), -1), 0);
    // A second press turns the arena back on and writes 1, so the second run has to read both a
    // stored 1 and a stored 0.
    ASSERT_TRUE(PressArena(menu, 1));
    EXPECT_EQ(menu.prefs().GetInt(Key(1), -1), 1);
    ASSERT_TRUE(PressArena(menu, 0));
  }
  engine::Log log;
  MenuFixture menu(std::make_unique<engine::FilePreferenceStore>(file, log));
  OpenArenas(menu);
  EXPECT_FALSE(Ticked(menu, 0));
  EXPECT_TRUE(Ticked(menu, 1));
  std::filesystem::remove(file);
}

// The arena list may change between runs (a new arena file); each arena's
// choice stays with its map id, not with its place in the list.
TEST(MapSelectionManager, AnArenaKeepsItsChoiceWhenTheListAroundItChanges) {
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  // Map id 7 is second in the list below, so this 0 must reach index 1 and override the true set
  // there. Map id 3 has no key and stays allowed.
  runtime.preferences().SetInt("AllowedGameScenes7", 0);
  MapSelectionManager* maps = nullptr;
  {
    engine::Runtime::CreationBatch batch(runtime);
    maps = &runtime.CreateEntity("maps").AddComponent<MapSelectionManager>();
    maps->allAvailableGameScenes = {"Level_new", "Level_old"};
    maps->allowedGameScenes = {true, true};
    maps->mapIds = {3, 7};
  }
  EXPECT_TRUE(maps->IsAllowed(0));
  EXPECT_FALSE(maps->IsAllowed(1));
  EXPECT_FALSE(maps->SetAllowedGameScene(0, false)) << "the last allowed one";
  maps->SetAllowedGameScene(1, true);
  EXPECT_EQ(runtime.preferences().GetInt("AllowedGameScenes7", -1), 1);
  // The arena that was not switched has its key by now too, holding 1. The next two checks make
  // sure that no list index was used as a key.
  EXPECT_EQ(runtime.preferences().GetInt("AllowedGameScenes3", -1), 1);
  EXPECT_FALSE(runtime.preferences().HasKey("AllowedGameScenes0"));
  EXPECT_FALSE(runtime.preferences().HasKey("AllowedGameScenes1"));
}

TEST(MapSelectionManager, ALaterRegistryStaysInertAndTheButtonsTalkToTheFirst) {
  MenuFixture menu;
  menu.OpenMenu();
  MapSelectionManager* first = MapSelectionManager::Instance.get();
  // Made through the first registry before the menu is loaded again, so the last check can tell
  // whether the new buttons show its choice.
  ASSERT_TRUE(MapSelectionManager::Instance->SetAllowedGameScene(0, false));
  menu.runtime.LoadSceneNow(content::kMenuScene);
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  EXPECT_EQ(MapSelectionManager::Instance.get(), first);
  // This count includes the copy built by the second menu load: it is not destroyed, but Instance
  // keeps pointing to the first.
  EXPECT_EQ(menu.runtime.FindAll<MapSelectionManager>().size(), 2u) << "the menu's new copy stays, inert";
  ASSERT_TRUE(menu.Press("ArenasButton"));
  menu.runtime.Step(MenuFixture::kFrameSeconds);
  EXPECT_FALSE(Ticked(menu, 0));
}

}  // namespace
}  // namespace game
