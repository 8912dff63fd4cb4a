#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
}

namespace game {

// Counts the player's visits to the menu and shows the rating prompt from
// the `firstShowCount`th visit on, or from the `showLaterCount`th after the
// player postponed it; never once the game was rated.
class RateAppCounterCanvas : public engine::Component {
 public:
  static constexpr const char* kWasRatedKey = "AppWasRated";
  static constexpr const char* kCounterKey = "AppRateCounter";
  static constexpr const char* kLaterKey = "RateAppLater";

  engine::Ref<engine::Entity> panelToActivate;
  int firstShowCount = 4;   // visits
  int showLaterCount = 10;  // visits after postponing

  // Bound to the prompt's rate button.
  void SetAppWasRatedTrue();
  // Bound to the prompt's later button: counting starts again, and the
  // longer threshold applies.
  void ResetAppRateCounter();

  void Start() override;
};

}  // namespace game
