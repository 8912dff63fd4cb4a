#pragma once

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"

namespace engine {
class Entity;
}

namespace game {

// The team glow under a preview figure of the menu. It stays dark while the
// menu's entrance animation runs (about the first 7 seconds); from then on
// it glows in its team's colour exactly while a team match is set up and
// its seat takes part.
class MenuPlayerTeamParticleController : public engine::Component {
 public:
  // Scaled seconds during which the indicator stays dark, and when it first
  // looks at the settings by itself.
  static constexpr float kDarkSeconds = 6.0f;
  static constexpr float kFirstLookSeconds = 7.0f;
  static constexpr float kGlowAlpha = 0.15f;

  int teamID = 0;                                       // set in the scene
  int playerID = 0;                                     // set in the scene
  engine::Ref<engine::Entity> teamIndicatorParticles;  // carries the emitter; set in the scene
  float t = 0.0f;                                       // scaled seconds since the start

  void ShowOrHideParticles();
  void ShowParticles();
  void HideParticles();

  void Start() override;
  void Update() override;

 private:
  engine::Routine WaitAndShowOrHide();
};

}  // namespace game
