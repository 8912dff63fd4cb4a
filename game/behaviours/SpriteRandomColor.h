#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace game {

// Before its first frame, paints its entity's sprite in one of the colours,
// at random; an empty list leaves it alone.
class SpriteRandomColor : public engine::Component {
 public:
  std::vector<engine::Color> availableColors;

  void Start() override;
};

}  // namespace game
