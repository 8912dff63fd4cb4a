#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Entity;
}

namespace game {

// One arena's button in the menu: shows whether the arena may be chosen
// and flips it. Forbidding the last allowed arena is refused, and the
// refusal is shown for a moment.
class MapSelectionButton : public engine::Component {
 public:
  // Real seconds the refusal stays shown.
  static constexpr float kRefusalSeconds = 3.0f;

  int mapManagerMapID = 0;                   // the arena's place in the registry's tables; set in the scene
  engine::Ref<engine::Entity> checkMarkImage;  // shown while allowed; set in the scene
  engine::Ref<engine::Entity> crossImage;      // shown while not; set in the scene
  engine::Ref<engine::Entity> refusalHint;     // may be empty; set in the scene

  void CheckMapAllowed();
  // Bound to the button's press.
  void SwitchMapSelection();
  void AllowThisMap(bool value);

  void Start() override;

 private:
  void ShowAllowed(bool allowed);
  engine::Routine ShowRefusal();

  engine::RoutineHandle refusal_;
};

}  // namespace game
