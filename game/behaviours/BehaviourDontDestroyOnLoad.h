#pragma once

#include "engine/Component.h"

namespace game {

// Keeps its entity (with the whole tree it belongs to) across scene loads,
// from its first frame on.
class BehaviourDontDestroyOnLoad : public engine::Component {
 public:
  void Start() override;
};

}  // namespace game
