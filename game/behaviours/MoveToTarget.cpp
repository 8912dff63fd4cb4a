/*
 * Steps towards the target by at most speed times the frame time, so the pace does not depend on
 * the frame rate.
 */
#include "game/behaviours/MoveToTarget.h"

#include "engine/Runtime.h"

namespace game {

void MoveToTarget::Update() {
  engine::Entity* goal = target.get();
  if (!goal) return;
  const float maxStep = speed * runtime().time().DeltaTime();
  transform().SetPosition(engine::MoveTowards(transform().Position(), goal->transform().Position(), maxStep));
}

}  // namespace game
