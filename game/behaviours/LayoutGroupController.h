#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class HorizontalLayoutGroup;
}

namespace game {

// Lets a row of icons keep their own widths while they fit, and makes the
// layout group share the width among them once there are many (the catch
// icons of a results row).
class LayoutGroupController : public engine::Component {
 public:
  // Above this many children the group sizes its children's widths.
  int setChildControlSizeOnChildCount = 14;
  // The group on this entity, found before the first frame; empty when the
  // entity has none.
  engine::Ref<engine::HorizontalLayoutGroup> myLayoutGroup;

  void Start() override;
  void Update() override;
};

}  // namespace game
