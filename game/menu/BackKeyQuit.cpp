/*
 * Binds both back keys to one handler while the component is enabled and releases them when it is
 * disabled.
 */
#include "game/menu/BackKeyQuit.h"

#include "engine/Runtime.h"
#include "engine/ui/Button.h"

namespace game {

void BackKeyQuit::HandleBack() {
  for (const engine::Ref<engine::Button>& back : backButtons) {
    if (engine::Button* button = back.get(); button && button->Press()) return;
  }
  runtime().RequestQuit();
}

void BackKeyQuit::OnEnable() {
  // The callback holds a Ref and tests it, so a key press after this component is gone does
  // nothing.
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
