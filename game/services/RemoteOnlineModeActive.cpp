/*
 * Opens or closes the listed entities from one flag, which starts at the default and is replaced
 * when the remote settings report an update. Start subscribes and launches a delayed first check;
 * both paths end in SetActiveOrInactive, which drives the animators. OnDestroy ends the
 * subscription.
 */
#include "game/services/RemoteOnlineModeActive.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/animation/Animator.h"

namespace game {

namespace {
constexpr float kFirstCheckSeconds = 1.0f;
}  // namespace

void RemoteOnlineModeActive::Start() {
  onlineModeActive = defaultOnlineModeActive;
  remote_ = runtime().FindService<services::RemoteSettings>();
  if (remote_) {
    engine::Ref<RemoteOnlineModeActive> self = this;
    subscription_ = remote_->Subscribe([self] {
      if (self) self->HandleRemoteUpdate();
    });
  }
  StartRoutine(WaitAndCheckMode());
}

void RemoteOnlineModeActive::OnDestroy() {
  if (remote_) remote_->Unsubscribe(subscription_);
  remote_ = nullptr;
}

engine::Routine RemoteOnlineModeActive::WaitAndCheckMode() {
  // An update arriving within this wait has already set the flag, so the check repeats the remote
  // value instead of restoring the default.
  co_await engine::WaitSeconds(kFirstCheckSeconds);
  SetActiveOrInactive();
}

void RemoteOnlineModeActive::HandleRemoteUpdate() {
  onlineModeActive = remote_ ? remote_->GetBool(kRemoteKey, defaultOnlineModeActive) : defaultOnlineModeActive;
  runtime().log().Info("***** GOT NEW REMOTE SETTINGS ******");
  runtime().log().Info(std::string("OnlineModeActive: ") + (onlineModeActive ? "True" : "False"));
  SetActiveOrInactive();
}

void RemoteOnlineModeActive::SetActiveOrInactive() {
  // Equality covers both polarities: with isEnabledWhenOnlineModeActive false, a false flag opens
  // the entities and a true one closes them.
  if (onlineModeActive == isEnabledWhenOnlineModeActive) {
    EnableObjects();
  } else {
    DisableObjects();
  }
}

void RemoteOnlineModeActive::EnableObjects() { SetOpen(true); }

void RemoteOnlineModeActive::DisableObjects() { SetOpen(false); }

void RemoteOnlineModeActive::SetOpen(bool open) {
  for (const engine::Ref<engine::Entity>& object : objectsToEnableOrDisable) {
    if (!object) continue;
    if (engine::Animator* animator = object->GetComponent<engine::Animator>()) animator->SetBool("isOpen", open);
  }
}

}  // namespace game
