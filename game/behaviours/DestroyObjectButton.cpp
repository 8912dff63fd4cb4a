/*
 * Destroys the referenced entity through the runtime, skipping an empty reference.
 */
#include "game/behaviours/DestroyObjectButton.h"

#include "engine/Runtime.h"

namespace game {

void DestroyObjectButton::DestroyObject() {
  if (engine::Entity* target = objectToDestroy.get()) runtime().Destroy(*target);
}

}  // namespace game
