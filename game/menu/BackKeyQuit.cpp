#include "game/menu/BackKeyQuit.h"

#include "engine/Runtime.h"
#include "engine/ui/Button.h"

namespace game {

void BackKeyQuit::HandleBack() {
  engine::Entity* panel = confirmPanel.get();
  if (panel && panel->ActiveInHierarchy()) {
    CancelQuit();
    return;
  }
  for (const engine::Ref<engine::Button>& back : backButtons) {
    engine::Button* button = back.get();
    if (button && button->IsActiveAndEnabled() && button->Press()) return;
  }
  if (panel) {
    panel->SetActive(true);
  } else {
    ConfirmQuit();
  }
}

void BackKeyQuit::ConfirmQuit() { runtime().RequestQuit(); }

void BackKeyQuit::CancelQuit() {
  if (engine::Entity* panel = confirmPanel.get()) panel->SetActive(false);
}

}  // namespace game
