#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Animator;
}  // namespace engine

namespace game {

// Opens and closes a panel through the bool "isOpen" of the panel's
// animation controller, with optional timing when the panel is created. The
// panel's state lives in the controller; this component keeps none.
class AnimationManager : public engine::Component {
 public:
  // The controller on this entity, found on creation; empty when the entity
  // has none, and then every operation does nothing.
  engine::Ref<engine::Animator> _anim;
  bool isOpenOnStart = false;
  float waitingTimeOnStart = 0.0f;   // scaled seconds before the opening
  // Only together with isOpenOnStart: close again waitingTimeToClose
  // scaled seconds after creation (not after the opening).
  bool closeAfterStart = false;
  float waitingTimeToClose = 0.0f;   // scaled seconds, counted from creation
  bool setAnimationOnStart = false;
  std::string animationNameOnStart;  // set in the scene

  void OpenPanel();
  void ClosePanel();
  void SetAnimation(std::string animName);

  engine::Routine WaitAndOpenPanel();
  engine::Routine WaitAndClosePanel();

  void Awake() override;
};

}  // namespace game
