#include "game/menu/BackKeyQuit.h"

#include "engine/Runtime.h"
#include "engine/Entity.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

namespace game {

void BackKeyQuit::HandleBack() {
  // A panel or an ad over the screen owns the key: nothing beneath it is
  // reached, and the game never quits from under it.
  const int floor = runtime().ui().InputFloor();
  for (const engine::Ref<engine::Button>& back : backButtons) {
    engine::Button* button = back.get();
    if (!button) continue;
    const engine::Image* image = button->entity().GetComponent<engine::Image>();
    if (floor != engine::UiSystem::kNoInputFloor && (!image || image->sortingOrder < floor)) continue;
    if (button->Press()) return;
  }
  if (floor != engine::UiSystem::kNoInputFloor) return;
  runtime().RequestQuit();
}

void BackKeyQuit::OnEnable() {
  engine::Ref<BackKeyQuit> self(this);
  auto back = [self] {
    if (self) self->HandleBack();
  };
  escape_ = runtime().input().BindKey(engine::Key::Escape, back);
  padBack_ = runtime().input().BindKey(engine::Key::GamepadBack, back);
}

void BackKeyQuit::OnDisable() {
  runtime().input().Unbind(escape_);
  runtime().input().Unbind(padBack_);
}

}  // namespace game
