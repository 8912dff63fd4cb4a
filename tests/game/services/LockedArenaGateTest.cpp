/*
 * Runs the game's menu with its arena locks and checks that a gate keeps a locked arena out of
 * play. A gate joins a map button to its lock: the button gives the map ID to ask
 * MapSelectionManager about, and unlocking the lock allows that arena. The last test covers the
 * exception, where a locked arena is the only one left to play.
 */
#include "game/services/LockedArenaGate.h"

#include <gtest/gtest.h>

#include <set>

#include "game/menu/MapSelectionButton.h"
#include "game/menu/MapSelectionManager.h"
#include "game/services/UnlockableButton.h"
#include "tests/game/menu/MenuFixture.h"

namespace game {
namespace {

// The game's menu on a fresh store, with its locks.
struct LockedMenu {
  LockedMenu() : menu(nullptr, true) {}
  // These are plain pointers into the menu that is open now, so the tests ask for them again after
  // OpenMenu.
  std::vector<LockedArenaGate*> Gates() { return menu.runtime.FindAll<LockedArenaGate>(); }
  MenuFixture menu;
};

TEST(LockedArenaGate, ALockedArenaIsNeverPlayedUntilItIsUnlocked) {
  LockedMenu locked;
  locked.menu.OpenMenu();
  std::vector<LockedArenaGate*> gates = locked.Gates();
  ASSERT_EQ(gates.size(), 2u);
  std::set<std::string> lockedScenes;
  for (LockedArenaGate* gate : gates) {
    const int id = gate->mapButton->mapManagerMapID;
    // The map ID serves directly as an index into the scene list, so this needs IDs that match the
    // list positions.
    lockedScenes.insert(MapSelectionManager::Instance->allAvailableGameScenes[static_cast<size_t>(id)].m_SceneName);
    EXPECT_FALSE(MapSelectionManager::Instance->IsAllowed(id));
  }
  EXPECT_EQ(lockedScenes, (std::set<std::string>{"Level_maze", "Level_mill"}));
  // Play pressed again and again without the arena screen ever opened.
  for (int press = 0; press < 60; ++press) {
    // The choice is random, so one good pick would prove little. Sixty rounds make it very
    // unlikely that a locked arena which could be picked goes unnoticed.
    MapSelectionManager::Instance->LoadRandomAllowedMap();
    locked.menu.runtime.Step(MenuFixture::kFrameSeconds);
    EXPECT_FALSE(lockedScenes.contains(locked.menu.runtime.ActiveSceneName()));
    locked.menu.OpenMenu();
  }

  // On the arena screen a locked arena shows its lock and its cross and
  // cannot be ticked.
  locked.menu.screens().Show(locked.menu.screens().arenas.get());
  locked.menu.runtime.Step(MenuFixture::kFrameSeconds);
  gates = locked.Gates();
  for (LockedArenaGate* gate : gates) {
    engine::Entity& item = gate->mapButton->entity();
    EXPECT_FALSE(item.GetComponent<engine::Button>()->interactable);
    EXPECT_TRUE(MenuFixture::Find(item, "Cross")->ActiveSelf());
    EXPECT_TRUE(MenuFixture::Find(item, "Lock")->ActiveSelf());
  }

  // Unlocked, the arena is in play at once and stays so.
  gates = locked.Gates();
  gates[0]->lock->UnlockButton();
  locked.menu.runtime.Step(MenuFixture::kFrameSeconds);
  // The ID is kept because the menu is opened again below, and the same arena must still be
  // allowed then.
  const int id = gates[0]->mapButton->mapManagerMapID;
  EXPECT_TRUE(MapSelectionManager::Instance->IsAllowed(id));
  EXPECT_TRUE(MenuFixture::Find(gates[0]->mapButton->entity(), "CheckMark")->ActiveSelf());
  EXPECT_TRUE(gates[0]->mapButton->entity().GetComponent<engine::Button>()->interactable);
  locked.menu.OpenMenu();
  EXPECT_TRUE(MapSelectionManager::Instance->IsAllowed(id));
  // Unlocking one arena must not free the other. This relies on the gates being found in the same
  // order in the reopened menu.
  EXPECT_FALSE(MapSelectionManager::Instance->IsAllowed(locked.Gates()[1]->mapButton->mapManagerMapID));
}

TEST(LockedArenaGate, ALockedArenaThatIsTheLastAllowedOneStaysAllowed) {
  LockedMenu locked;
  // Stores 0 for each arena except Level_mill before the menu opens. That leaves a locked arena as
  // the sole allowed one, and shutting it out too would leave nothing to play, so the count has to
  // stay at 1.
  for (const content::MenuArena& arena : MenuFixture::Arenas()) {
    if (arena.sceneName != "Level_mill") locked.menu.prefs().SetInt("AllowedGameScenes" + std::to_string(arena.mapId), 0);
  }
  locked.menu.OpenMenu();
  EXPECT_EQ(MapSelectionManager::Instance->AllowedCount(), 1);
  EXPECT_TRUE(locked.menu.runtime.log().CapturedTexts(engine::LogLevel::Error).empty());
}

}  // namespace
}  // namespace game
