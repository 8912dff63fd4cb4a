#pragma once

#include "engine/Component.h"

namespace game {

// On a paint stain: before its first frame it takes the next drawing order,
// so every new stain lies over all earlier ones (across matches too), and
// becomes paint of the arena part it landed on (ArenaPaint), which frees
// the stain's entity.
class StainLayer : public engine::Component {
 public:
  // The drawing order of the next stain; counts up for the life of the
  // program and is never reset.
  static inline int layerIndex = 0;

  void Start() override;
};

}  // namespace game
