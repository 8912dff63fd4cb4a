/*
 * Switches a figure's team indicator on or off according to the match settings. Start hides it and
 * begins a 7 second wait, while Update adds up t; ShowOrHideParticles returns early until t has
 * passed 6, so calls during the entrance change nothing. ShowParticles sets the emitter's start
 * colour before activating its entity.
 */
#include "game/menu/MenuPlayerTeamParticleController.h"

#include "engine/Runtime.h"
#include "engine/render/ParticleSystem.h"
#include "game/match/PlayerCountManager.h"
#include "game/menu/ColorManager.h"

namespace game {

void MenuPlayerTeamParticleController::Start() {
  HideParticles();
  StartRoutine(WaitAndShowOrHide());
}

void MenuPlayerTeamParticleController::Update() { t += runtime().time().DeltaTime(); }

engine::Routine MenuPlayerTeamParticleController::WaitAndShowOrHide() {
  // This wait must stay longer than kDarkSeconds, or the look that follows would be dropped by the
  // check on t.
  co_await engine::WaitSeconds(kFirstLookSeconds);
  ShowOrHideParticles();
}

void MenuPlayerTeamParticleController::ShowOrHideParticles() {
  if (t <= kDarkSeconds) return;
  const PlayerCountManager* settings = PlayerCountManager::instance.get();
  // Seats count from 0: with 3 players in total, seats 0 to 2 glow and seat 3 stays dark.
  if (settings && settings->isTeamGame && playerID < settings->GetTotalPlayerCount()) {
    ShowParticles();
  } else {
    HideParticles();
  }
}

void MenuPlayerTeamParticleController::ShowParticles() {
  engine::Entity* indicator = teamIndicatorParticles.get();
  if (!indicator) return;
  const engine::Color team = ColorManager::instance ? ColorManager::instance->GetTeamColor(teamID) : engine::Color::White();
  if (auto* particles = indicator->GetComponent<engine::ParticleSystem>()) particles->startColor = team.WithAlpha(kGlowAlpha);
  indicator->SetActive(true);
}

void MenuPlayerTeamParticleController::HideParticles() {
  if (engine::Entity* indicator = teamIndicatorParticles.get()) indicator->SetActive(false);
}

}  // namespace game
