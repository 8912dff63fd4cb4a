/*
 * Builds an animator with two states, where entering one shows or hides the same entities and
 * components and the isOpen parameter picks the state.
 */
#include "game/content/OpenCloseAnimator.h"

#include <memory>

#include "engine/Entity.h"
#include "engine/animation/Animator.h"
#include "game/behaviours/SetShownOnStateEnter.h"

namespace game::content {

engine::Animator& OpenCloseAnimator(engine::Entity& e, std::vector<engine::Ref<engine::Entity>> entities,
                                    std::vector<engine::Ref<engine::Component>> components) {
  auto& animator = e.AddComponent<engine::Animator>();
  for (bool open : {false, true}) {
    // Each state owns its own behaviour with copies of both lists; moving them in the first pass
    // would leave Open empty.
    auto show = std::make_unique<SetShownOnStateEnter>();
    show->entities = entities;
    show->components = components;
    show->shown = open;
    animator.AddState(open ? "Open" : "Closed").behaviours.push_back(std::move(show));
  }
  animator.AddTransition({"", "Open", {{"isOpen", false, true, 0}}});
  animator.AddTransition({"", "Closed", {{"isOpen", false, false, 0}}});
  return animator;
}

}  // namespace game::content
