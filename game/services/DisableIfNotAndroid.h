#pragma once

#include "engine/Component.h"

namespace game {

// Hides its entity before the first frame unless the game runs on Android.
class DisableIfNotAndroid : public engine::Component {
 public:
  void Start() override;
};

}  // namespace game
