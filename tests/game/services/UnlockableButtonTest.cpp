/*
 * Takes an UnlockableButton through five starting states and then through an unlock, reading the
 * outcome from its own answer, the button's interactable flag, the lock entity and the stored
 * preference. Each case has a rig of its own, so a stored value can't reach the next one. The
 * preference is written before the component is made, because the state is checked right after
 * creation with no frame stepped.
 */
#include "game/services/UnlockableButton.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

TEST(UnlockableButton, ShowsItsLockUntilItIsUnlockedAndStoresTheUnlock) {
  struct Case {
    const char* name;
    bool unlockedFromStart;
    std::optional<int> stored;
    bool unlocked;
  };
  const Case cases[] = {
      {"new", false, std::nullopt, false},
      {"unlocked before", false, 1, true},
      {"odd value", false, 2, false},
      {"unlocked from the start", true, std::nullopt, true},
      {"unlocked from the start, zero stored", true, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ServicesRig rig;
    if (c.stored) rig.runtime.preferences().SetInt("Unlock_Arena_Mill", *c.stored);
    engine::Entity& e = rig.runtime.CreateEntity("MillButton");
    engine::Button& button = e.AddComponent<engine::Button>();
    engine::Entity& lock = rig.runtime.CreateEntity("Lock");
    UnlockableButton* item = nullptr;
    {
      engine::Runtime::CreationBatch batch(rig.runtime);
      item = &e.AddComponent<UnlockableButton>();
      item->unlockableStringID = "Unlock_Arena_Mill";
      item->unlockedFromStart = c.unlockedFromStart;
      item->unlockButtonObject = lock;
    }
    // On creation, before any frame.
    EXPECT_EQ(item->IsButtonUnlocked(), c.unlocked);
    EXPECT_EQ(button.interactable, c.unlocked);
    EXPECT_EQ(lock.ActiveSelf(), !c.unlocked);
    // Creation by itself writes no key, even for an item unlocked from the start. UnlockButton
    // then stores 1, also over the odd value 2.
    EXPECT_EQ(rig.runtime.preferences().HasKey("Unlock_Arena_Mill"), c.stored.has_value());

    item->UnlockButton();
    EXPECT_TRUE(item->IsButtonUnlocked());
    EXPECT_TRUE(button.interactable);
    EXPECT_FALSE(lock.ActiveSelf());
    EXPECT_EQ(rig.runtime.preferences().GetInt("Unlock_Arena_Mill", 0), 1);
  }
}

}  // namespace
}  // namespace game
