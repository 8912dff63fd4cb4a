#pragma once

#include "engine/Component.h"

namespace game {

// Hides its entity before the first frame unless the game runs on macOS,
// iOS or tvOS (buttons of Apple's store and services).
class DisableButtonIfNotIOS : public engine::Component {
 public:
  void Start() override;
};

}  // namespace game
