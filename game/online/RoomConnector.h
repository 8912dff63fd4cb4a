#pragma once

#include <cstdint>
#include <string>

#include "engine/Ref.h"
#include "services/net/NetworkBehaviour.h"

namespace engine {
class TextLabel;
}

namespace game {

// Brings the online scene into a room: connects to the room service with
// the version string "1." and the scene's build index, so every online
// level has rooms of its own, joins a random room, and creates one for
// maxPlayers when none is open. When connecting fails it logs "Cause: " and
// the cause and shows noInternetConnectionTemplate.
class RoomConnector : public net::NetworkBehaviour {
 public:
  bool AutoConnect = true;
  std::uint8_t Version = 1;
  bool ConnectInUpdate = true;  // an attempt is still due
  std::uint8_t maxPlayers = 10;
  std::string noInternetConnectionTemplate;  // set in the scene
  // Says what the connector waits for until the room is joined or the
  // attempt has failed, so the player never looks at a field that seems
  // stuck; empty from then on. Optional.
  engine::Ref<engine::TextLabel> progressText;

  // "1.3" for version 1 in the scene of build index 3.
  std::string VersionString() const;

  void Awake() override;
  void Update() override;
  void OnConnectedToMaster() override;
  void OnJoinRandomFailed(net::JoinFailCause cause) override;
  void OnCreateRoomFailed(net::JoinFailCause cause) override;
  void OnConnectionFailed(net::DisconnectCause cause) override;
  void OnJoinedRoom() override;

 private:
  void ShowNoConnection();
  void ShowProgress();

  bool joined_ = false;
  bool failed_ = false;
};

}  // namespace game
