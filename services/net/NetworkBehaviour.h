#pragma once

#include "engine/Component.h"
#include "services/net/ClientListener.h"

namespace net {

// A component that hears the room service's notifications. The room session
// calls every active and enabled one in the scene, on the main thread,
// during the frame in which the service reported the event.
class NetworkBehaviour : public engine::Component {
 public:
  // Connected to the service and ready to join rooms.
  virtual void OnConnectedToMaster() {}
  virtual void OnConnectionFailed(DisconnectCause /*cause*/) {}
  // Every disconnection after OnConnectedToMaster, asked for
  // (DisconnectCause::ClientRequest) or not.
  virtual void OnDisconnected(DisconnectCause /*cause*/) {}

  virtual void OnJoinedRoom() {}
  virtual void OnJoinRandomFailed(JoinFailCause /*cause*/) {}
  virtual void OnCreateRoomFailed(JoinFailCause /*cause*/) {}
  virtual void OnLeftRoom() {}

  virtual void OnPlayerEnteredRoom(ActorNumber /*actor*/) {}
  // The leaver's networked entities are gone by now.
  virtual void OnPlayerLeftRoom(ActorNumber /*actor*/) {}
  virtual void OnMasterClientSwitched(ActorNumber /*newMaster*/) {}
};

}  // namespace net
