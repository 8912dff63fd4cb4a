/*
 * The first manager to wake becomes the shared instance and stays it when another wakes.
 */
#include "game/online/PlayerCountManagerOnline.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"

namespace game {

void PlayerCountManagerOnline::Awake() {
  if (instance && instance.get() != this) {
    runtime().Destroy(entity());
    return;
  }
  instance = this;
}

}  // namespace game
