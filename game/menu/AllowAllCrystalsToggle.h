#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Toggle;
}

namespace game {

// The menu's switch of whether the optional speed crystals may appear: stores "CrystalsAllowed"
// and writes the registry's allCrystals. The registry follows a stored 0
// through the toggle's change; when the stored value agrees with the
// toggle's initial state it keeps its own default.
class AllowAllCrystalsToggle : public engine::Component {
 public:
  static constexpr const char* kKey = "CrystalsAllowed";

  engine::Ref<engine::Toggle> myToggle;  // set in the scene

  // Bound to the toggle's change.
  void HandleToggleSwitch();

  void Start() override;
};

}  // namespace game
