#pragma once

#include "engine/Component.h"

namespace game {

// Before its first frame, moves its entity by up to 4 units along each of
// its own axes, at random.
class RandomStartTranslation : public engine::Component {
 public:
  static constexpr float kMaxOffsetUnits = 4.0f;

  void Start() override;
};

}  // namespace game
