#include "game/behaviours/LayoutGroupController.h"

#include "engine/Entity.h"
#include "engine/ui/HorizontalLayoutGroup.h"

namespace game {

void LayoutGroupController::Start() { myLayoutGroup = entity().GetComponent<engine::HorizontalLayoutGroup>(); }

void LayoutGroupController::Update() {
  engine::HorizontalLayoutGroup* group = myLayoutGroup.get();
  if (!group) return;
  // Children removed this frame are still linked until the frame's end.
  int children = 0;
  for (const engine::Entity* child : transform().Children()) children += child->IsAlive() ? 1 : 0;
  group->childControlWidth = children > setChildControlSizeOnChildCount;
}

}  // namespace game
