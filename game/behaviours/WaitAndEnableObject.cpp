/*
 * Start launches a routine that picks its clock once, waits, then activates the listed entities;
 * an empty reference does not stop the rest.
 */
#include "game/behaviours/WaitAndEnableObject.h"

#include "engine/Entity.h"

namespace game {

void WaitAndEnableObject::Start() { StartRoutine(WaitAndEnable()); }

engine::Routine WaitAndEnableObject::WaitAndEnable() {
  if (useRealtime) {
    co_await engine::WaitRealtime(waitingTime);
  } else {
    co_await engine::WaitSeconds(waitingTime);
  }
  for (const engine::Ref<engine::Entity>& object : objectsToEnable) {
    if (engine::Entity* e = object.get()) e->SetActive(true);
  }
}

}  // namespace game
