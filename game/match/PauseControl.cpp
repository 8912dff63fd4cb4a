/*
 * Freezes and restarts the game for the player, with pausedHere_ recording that this control did
 * the freezing. Keys and a lost focus lead to Pause or Resume, which leave the time scale to
 * PauseUnpause and then switch the panel. Update drops the flag once the scale is nonzero by
 * another route.
 */
#include "game/match/PauseControl.h"

#include "engine/Runtime.h"
#include "game/match/DeathManager.h"
#include "game/match/PauseUnpause.h"
#include "game/match/ReadyButton.h"

namespace game {

bool PauseControl::CanPause() const {
  const ReadyButton* ready = readyButton.get();
  if (ready && !ready->readyWasSet) return false;
  if (DeathManager::instance && DeathManager::instance->gameHasEnded) return false;
  // A scale of 0 means that something else has already frozen the game; pausing on top of it would
  // let Resume undo a freeze this control did not make.
  return runtime().time().TimeScale() != 0.0f;
}

void PauseControl::Pause() {
  if (pausedHere_ || !CanPause()) return;
  auto* pause = entity().GetComponent<PauseUnpause>();
  // Without a PauseUnpause nothing would freeze, so the flag and the panel stay as they are.
  if (!pause) return;
  pause->PauseGame();
  pausedHere_ = true;
  if (engine::Entity* panel = pausePanel.get()) panel->SetActive(true);
}

void PauseControl::Resume() {
  if (!pausedHere_) return;
  pausedHere_ = false;
  if (auto* pause = entity().GetComponent<PauseUnpause>()) pause->UnpauseGame();
  if (engine::Entity* panel = pausePanel.get()) panel->SetActive(false);
}

void PauseControl::TogglePause() {
  if (pausedHere_) {
    Resume();
  } else {
    Pause();
  }
}

void PauseControl::OnEnable() {
  engine::Ref<PauseControl> self(this);
  auto toggle = [self] {
    if (self) self->TogglePause();
  };
  escape_ = runtime().input().BindKey(engine::Key::Escape, toggle);
  start_ = runtime().input().BindKey(engine::Key::GamepadStart, toggle);
  focus_ = runtime().input().focusLost.Subscribe([self] {
    if (self && self->pauseOnFocusLoss) self->Pause();
  });
}

void PauseControl::OnDisable() {
  runtime().input().Unbind(escape_);
  runtime().input().Unbind(start_);
  runtime().input().focusLost.Unsubscribe(focus_);
}

void PauseControl::Update() {
  // Someone else started the game again (another pause control, a scene
  // control): the panel goes.
  if (pausedHere_ && runtime().time().TimeScale() != 0.0f) {
    pausedHere_ = false;
    if (engine::Entity* panel = pausePanel.get()) panel->SetActive(false);
  }
}

}  // namespace game
