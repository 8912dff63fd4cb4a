/*
 * Drives a panel through one animator flag, set at once by the open and close calls or after a
 * wait by the two start routines; a named animation can also be played directly.
 */
#include "game/behaviours/AnimationManager.h"

#include "engine/Entity.h"
#include "engine/animation/Animator.h"

namespace game {

namespace {

const std::string kIsOpenParameter = "isOpen";

}  // namespace

void AnimationManager::Awake() {
  _anim = entity().GetComponent<engine::Animator>();
  if (isOpenOnStart) {
    // Both start now, so the close wait counts from creation.
    StartRoutine(WaitAndOpenPanel());
    // With waits of 1 and 3 seconds the panel opens at 1 and closes at 3, not 4. A close wait
    // shorter than the open wait would leave it open.
    if (closeAfterStart) StartRoutine(WaitAndClosePanel());
  } else {
    ClosePanel();
  }
  // Played at once, while a delayed open or close from above still sets its flag later.
  if (setAnimationOnStart) SetAnimation(animationNameOnStart);
}

void AnimationManager::OpenPanel() {
  if (engine::Animator* animator = _anim.get()) animator->SetBool(kIsOpenParameter, true);
}

void AnimationManager::ClosePanel() {
  if (engine::Animator* animator = _anim.get()) animator->SetBool(kIsOpenParameter, false);
}

void AnimationManager::SetAnimation(std::string animName) {
  if (engine::Animator* animator = _anim.get()) animator->Play(animName);
}

engine::Routine AnimationManager::WaitAndOpenPanel() {
  co_await engine::WaitSeconds(waitingTimeOnStart);
  OpenPanel();
}

engine::Routine AnimationManager::WaitAndClosePanel() {
  co_await engine::WaitSeconds(waitingTimeToClose);
  ClosePanel();
}

}  // namespace game
