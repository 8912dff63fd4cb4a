/*
 * Switches the menu's overlay screens, keeping no record of the choice beyond their own active
 * flags.
 */
#include "game/content/MenuScreens.h"

#include "engine/Entity.h"
#include "engine/ui/ControlGroup.h"

namespace game::content {

void MenuScreens::Show(engine::Entity* screen) {
  for (const engine::Ref<engine::Entity>& s : {colours, arenas, question}) {
    if (engine::Entity* e = s.get()) e->SetActive(e == screen);
  }
  // Asked after the loop, so a pointer matching none of the three leaves the setup usable.
  if (engine::ControlGroup* group = setup.get()) group->interactable = Shown() == nullptr;
}

engine::Entity* MenuScreens::Shown() const {
  for (const engine::Ref<engine::Entity>& s : {colours, arenas, question}) {
    if (s && s->ActiveSelf()) return s.get();
  }
  return nullptr;
}

}  // namespace game::content
