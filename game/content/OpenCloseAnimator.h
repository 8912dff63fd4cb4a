#pragma once

#include <vector>

#include "engine/Ref.h"

namespace engine {
class Animator;
class Component;
class Entity;
}  // namespace engine

namespace game::content {

// A panel's animation controller: closed first (its first state is the
// default), open on "isOpen"; the entities and components given show only
// while it is open, so a closed panel is neither drawn nor pressed.
engine::Animator& OpenCloseAnimator(engine::Entity& e, std::vector<engine::Ref<engine::Entity>> entities,
                                    std::vector<engine::Ref<engine::Component>> components);

}  // namespace game::content
