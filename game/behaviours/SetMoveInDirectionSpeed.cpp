/*
 * Applies newSpeed first to the movers that exist at Start, then, through a subscription, to trees
 * instantiated later. Each mover's own entity is checked for the tag, so a tagged child counts
 * under an untagged root.
 */
#include "game/behaviours/SetMoveInDirectionSpeed.h"

#include "engine/Runtime.h"
#include "game/behaviours/MoveInDirection.h"

namespace game {

void SetMoveInDirectionSpeed::Start() {
  engine::Runtime& rt = runtime();
  for (MoveInDirection* mover : rt.FindAllIncludingInactive<MoveInDirection>()) {
    if (mover->entity().tag == entityTag) mover->speed = newSpeed;
  }
  // Copies, not this component: the change outlives it.
  rt.instantiated.Subscribe([tag = entityTag, speed = newSpeed](engine::Entity& root) {
    for (MoveInDirection* mover : root.GetComponentsInChildren<MoveInDirection>()) {
      // Uses the tag and speed as they were at Start; later changes to the fields do not reach
      // here.
      if (mover->entity().tag == tag) mover->speed = speed;
    }
  });
}

}  // namespace game
