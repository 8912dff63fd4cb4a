#pragma once

#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Toggle;
}

namespace game {

// One of the menu's two play-mode toggles (they sit in one group, so one
// is on). The play-mode enumeration lives here and is shared by the whole
// game; the mode is stored by name under "PlayModeCL".
class CountdownOrLivesToggle : public engine::Component {
 public:
  enum class PlayModeSelection { Countdown = 0, Lives = 1 };

  PlayModeSelection myPlayMode = PlayModeSelection::Countdown;  // set in the scene
  engine::Ref<engine::Toggle> myToggle;  // this entity's, taken before the first frame
  std::string PREFSTRING = "PlayModeCL";

  // "Countdown" or "Lives".
  static std::string_view ModeName(PlayModeSelection mode);

  // Makes this toggle's mode the registry's, switches the toggle on and
  // saves the mode.
  void SetMyPlaymodeAsPlaymode();
  void SavePlayMode();
  // Bound to the toggle's change: a toggle switched on takes its mode and
  // shows the match time or the lives for it.
  void OnToggleChanged();

  void Start() override;
};

using PlayModeSelection = CountdownOrLivesToggle::PlayModeSelection;

}  // namespace game
