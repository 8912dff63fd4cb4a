#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Toggle;
}

namespace game {

// The menu's team switch: stores "TeamMode" and writes the registry's
// isTeamGame; the figures' team glows follow it.
class TeamGameToggle : public engine::Component {
 public:
  static constexpr const char* kTeamModeKey = "TeamMode";

  engine::Ref<engine::Toggle> myToggle;  // this entity's, taken before the first frame

  // Bound to the toggle's change.
  void HandleToggleClick();

  void Start() override;
};

}  // namespace game
