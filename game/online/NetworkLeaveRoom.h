#pragma once

#include <string>

#include "engine/Ref.h"
#include "engine/Routine.h"
#include "services/net/NetworkBehaviour.h"

namespace engine {
class Entity;
class TextLabel;
}  // namespace engine

namespace game {

// Leaves the online match: removes this device's own networked entities
// everywhere, leaves the room, disconnects, then loads levelToLoad. A
// connection lost without being asked to leave shows messagePanel with the
// reason and its button back to levelToLoad instead.
class NetworkLeaveRoom : public net::NetworkBehaviour {
 public:
  std::string levelToLoad;                 // the menu scene; set in the scene
  engine::Ref<engine::Entity> messagePanel;  // inactive until a message shows
  engine::Ref<engine::TextLabel> messageText;

  void LeaveRoomAndLoadLevel();
  // The message panel's button: back to levelToLoad, leaving the room first
  // when still in one.
  void ReturnToMenu();
  void ShowMessage(const std::string& text);
  bool IsLeaving() const { return leaving_; }

  void OnDisconnected(net::DisconnectCause cause) override;

 private:
  // Disconnecting drops what the link has not sent yet, so the leave goes
  // out with this frame and the link closes in the next.
  engine::Routine DisconnectNextFrame();

  bool leaving_ = false;
};

}  // namespace game
