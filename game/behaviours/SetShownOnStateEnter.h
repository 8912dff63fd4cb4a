#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/animation/Animator.h"

namespace engine {
class Entity;
}

namespace game {

// Shows or hides parts of a panel when its animation state is entered: a
// closed panel's content is inactive, so it is neither drawn nor pressed,
// whatever its animation tracks do.
class SetShownOnStateEnter : public engine::StateBehaviour {
 public:
  std::vector<engine::Ref<engine::Entity>> entities;        // activated or deactivated
  std::vector<engine::Ref<engine::Component>> components;   // enabled or disabled
  bool shown = true;

  void OnStateEnter(engine::Animator& animator) override;
};

}  // namespace game
