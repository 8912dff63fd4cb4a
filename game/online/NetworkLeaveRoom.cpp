/*
 * Takes the device out of a match in steps spread over two frames. With a live link, leaving only
 * starts the disconnect, and the scene loads once OnDisconnected reports it; without one it loads
 * at once. The flag leaving_ ties the steps together: it blocks a second request and tells a
 * wanted disconnect from a lost connection.
 */
#include "game/online/NetworkLeaveRoom.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "services/net/RoomSession.h"

namespace game {

void NetworkLeaveRoom::LeaveRoomAndLoadLevel() {
  if (leaving_) return;
  leaving_ = true;
  net::RoomSession* session = net::RoomSession::instance.get();
  if (!session || !session->IsConnected()) {
    // Nothing to leave: the link is gone already.
    runtime().LoadScene(levelToLoad);
    return;
  }
  // The objects go first, while the room they are to be removed from is still joined.
  if (session->InRoom()) {
    session->DestroyPlayerObjects(session->LocalActor());
    session->LeaveRoom(true);
  }
  StartRoutine(DisconnectNextFrame());
}

engine::Routine NetworkLeaveRoom::DisconnectNextFrame() {
  co_await engine::NextFrame();
  if (net::RoomSession* session = net::RoomSession::instance.get()) session->Disconnect();
}

void NetworkLeaveRoom::ReturnToMenu() {
  net::RoomSession* session = net::RoomSession::instance.get();
  if (session && session->IsConnected()) return LeaveRoomAndLoadLevel();
  // Set before Disconnect, so that its report loads the scene instead of opening the message
  // panel.
  leaving_ = true;
  // A connection still being made would otherwise open behind the menu.
  if (session && session->IsConnecting()) session->Disconnect();
  runtime().LoadScene(levelToLoad);
}

void NetworkLeaveRoom::ShowMessage(const std::string& text) {
  if (engine::TextLabel* label = messageText.get()) label->text = text;
  if (engine::Entity* panel = messagePanel.get()) panel->SetActive(true);
}

void NetworkLeaveRoom::OnDisconnected(net::DisconnectCause cause) {
  if (leaving_ || cause == net::DisconnectCause::ClientRequest) {
    runtime().LoadScene(levelToLoad);
    return;
  }
  runtime().log().Error(std::string("the connection to the room service was lost: ") + net::protocol::ToString(cause));
  ShowMessage(std::string("Connection lost (") + net::protocol::ToString(cause) + ").");
}

}  // namespace game
