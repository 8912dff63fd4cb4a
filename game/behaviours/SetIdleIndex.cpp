/*
 * Draws a new "IdleIndex" from the entered animator's own runtime at each entry.
 */
#include "game/behaviours/SetIdleIndex.h"

#include "engine/Runtime.h"

namespace game {

void SetIdleIndex::OnStateEnter(engine::Animator& animator) {
  animator.SetInt("IdleIndex", animator.runtime().random().Range(0, maxIndex));
}

}  // namespace game
