#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "services/remote/RemoteSettings.h"

namespace engine {
class Entity;
}

namespace game {

// Opens or closes the menu's way into online play ("isOpen" on each
// entity's animation controller) by the remote setting "OnlineModeActive":
// the default from 1 s after the menu starts, and the remote value whenever
// remote settings arrive.
class RemoteOnlineModeActive : public engine::Component {
 public:
  static constexpr const char* kRemoteKey = "OnlineModeActive";

  // True: the entities are opened while online mode is active; false:
  // while it is not.
  bool isEnabledWhenOnlineModeActive = false;
  std::vector<engine::Ref<engine::Entity>> objectsToEnableOrDisable;
  bool defaultOnlineModeActive = false;
  bool onlineModeActive = false;

  void HandleRemoteUpdate();
  void SetActiveOrInactive();
  void EnableObjects();
  void DisableObjects();
  engine::Routine WaitAndCheckMode();

  void Start() override;
  void OnDestroy() override;

 private:
  void SetOpen(bool open);

  services::RemoteSettings* remote_ = nullptr;  // not owned; the runtime's, which outlives every component
  services::RemoteSettings::Subscription subscription_ = 0;
};

}  // namespace game
