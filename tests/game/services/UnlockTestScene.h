#pragma once

#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "game/services/UnlockButtonGroupButton.h"
#include "game/services/UnlockableButton.h"

namespace game {

// A row of menu items that start locked, each with its lock entity, and the
// group control that unlocks among them; the group's alternative shows once
// everything is unlocked. Valid while the runtime lives.
struct UnlockRow {
  UnlockRow(engine::Runtime& rt, const std::vector<std::string>& keys, bool disableIfAllUnlocked = true) {
    engine::Runtime::CreationBatch batch(rt);
    for (const std::string& key : keys) {
      engine::Entity& item = rt.CreateEntity("Item " + key);
      buttons.push_back(&item.AddComponent<engine::Button>());
      engine::Entity& lock = rt.CreateEntity("Lock " + key);
      lock.SetParent(&item);
      locks.push_back(&lock);
      UnlockableButton& unlockable = item.AddComponent<UnlockableButton>();
      unlockable.unlockableStringID = key;
      unlockable.unlockedFromStart = false;
      unlockable.unlockButtonObject = lock;
      items.push_back(&unlockable);
    }
    engine::Entity& control = rt.CreateEntity("GroupControl");
    group = &control.AddComponent<UnlockButtonGroupButton>();
    for (UnlockableButton* item : items) group->unlockableButtons.emplace_back(item);
    group->disableIfAllUnlocked = disableIfAllUnlocked;
    alternative = &rt.CreateEntity("EverythingUnlocked");
    alternative->SetActive(false);
    group->optionalAlternativeObject = alternative;
  }
  std::vector<bool> Unlocked() const {
    std::vector<bool> out;
    for (const UnlockableButton* item : items) out.push_back(item->isUnlocked);
    return out;
  }

  std::vector<engine::Button*> buttons;
  std::vector<engine::Entity*> locks;
  std::vector<UnlockableButton*> items;
  UnlockButtonGroupButton* group = nullptr;
  engine::Entity* alternative = nullptr;
};

}  // namespace game
