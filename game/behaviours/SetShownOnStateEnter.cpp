/*
 * Applies shown to both lists on entry: entities are switched as a whole, components one by one.
 * Empty references are skipped.
 */
#include "game/behaviours/SetShownOnStateEnter.h"

#include "engine/Entity.h"

namespace game {

void SetShownOnStateEnter::OnStateEnter(engine::Animator& /*animator*/) {
  for (const engine::Ref<engine::Entity>& e : entities) {
    if (engine::Entity* entity = e.get()) entity->SetActive(shown);
  }
  for (const engine::Ref<engine::Component>& c : components) {
    if (engine::Component* component = c.get()) component->SetEnabled(shown);
  }
}

}  // namespace game
