/*
 * Keeps the first live copy as `instance`; a later copy takes its whole entity with it. Lookups
 * check the index first, so -1 gives white.
 */
#include "game/online/ColorManagerOnline.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"

namespace game {

engine::Color ColorManagerOnline::GetPlayerColor(int index) const {
  if (index < 0 || index >= static_cast<int>(playerColors.size())) return engine::Color::White();
  return playerColors[static_cast<size_t>(index)];
}

void ColorManagerOnline::Awake() {
  if (instance && instance.get() != this) {
    runtime().Destroy(entity());
    return;
  }
  instance = this;
}

}  // namespace game
