/*
 * Walks from an entity up through its parents, refusing input at the first enabled group that is
 * not interactable.
 */
#include "engine/ui/ControlGroup.h"

#include "engine/Entity.h"

namespace engine {

bool ControlGroup::AllowsInput(const Entity& entity) {
  for (const Entity* e = &entity; e; e = e->transform().Parent()) {
    for (const ControlGroup* group : e->GetComponents<ControlGroup>()) {
      if (group->IsEnabled() && !group->interactable) return false;
    }
  }
  return true;
}

}  // namespace engine
