/*
 * Binds a key handler on enable and releases it on disable; the handler checks that component and
 * target still exist before flipping the target.
 */
#include "game/behaviours/ToggleOnKey.h"

#include "engine/Runtime.h"

namespace game {

void ToggleOnKey::OnEnable() {
  engine::Ref<ToggleOnKey> self(this);
  binding_ = runtime().input().BindKey(key, [self] {
    if (!self) return;
    if (engine::Entity* e = self->target.get()) e->SetActive(!e->ActiveSelf());
  });
}

void ToggleOnKey::OnDisable() { runtime().input().Unbind(binding_); }

}  // namespace game
