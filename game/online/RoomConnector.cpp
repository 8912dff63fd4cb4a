/*
 * Drives the connection from Update until one attempt has been made, then lets the session's
 * callbacks carry it on: connected leads to a random join, a failed join leads to creating a room,
 * and a joined room ends the chain. Failures to connect or create end in ShowNoConnection. The
 * flags joined_ and failed_ record the outcome, and ShowProgress derives the label from them and
 * the session's state.
 */
#include "game/online/RoomConnector.h"

#include "engine/Entity.h"
#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "services/net/RoomSession.h"

namespace game {

// Asks for the session before the first Update, which does nothing but refresh the label while
// there is no instance.
void RoomConnector::Awake() { net::RoomSession::Ensure(runtime()); }

std::string RoomConnector::VersionString() const {
  // to_string takes the uint8_t as an int, so version 1 gives the digit "1" and not the character
  // with code 1.
  return std::to_string(Version) + "." + std::to_string(runtime().ActiveSceneIndex());
}

void RoomConnector::Update() {
  // Comes before the early returns so that the label keeps following the session after the attempt
  // is over.
  ShowProgress();
  net::RoomSession* session = net::RoomSession::instance.get();
  if (!session || !ConnectInUpdate || !AutoConnect || session->IsConnecting()) return;
  if (session->IsConnected()) {
    // Still linked from an earlier visit: straight into a room.
    ConnectInUpdate = false;
    // Called by hand because this path makes no connection that could lead to the callback.
    if (!session->InRoom()) OnConnectedToMaster();
    return;
  }
  // A search of the local network for a room service is still under way.
  if (session->EndpointPending()) return;
  // Cleared before the attempt, so a missing endpoint or a failed Connect is reported once and not
  // again on the next frame.
  ConnectInUpdate = false;
  engine::Log& log = runtime().log();
  if (!session->HasEndpoint()) {
    log.Error("Cause: no room service is configured");
    ShowNoConnection();
    return;
  }
  log.Info("connecting to the room service at " + session->EndpointHost() + ":" +
           std::to_string(session->EndpointPort()) + " as version " + VersionString());
  if (!session->Connect(VersionString())) {
    log.Error("Cause: the connection could not be started");
    ShowNoConnection();
  }
}

void RoomConnector::OnConnectedToMaster() {
  runtime().log().Info("connected to the room service; joining a random room");
  net::RoomSession::instance->JoinRandomRoom();
}

// Finding no room is a normal outcome, not an error: the player opens one and waits there for
// others.
void RoomConnector::OnJoinRandomFailed(net::JoinFailCause cause) {
  runtime().log().Info(std::string("no room to join (") + net::protocol::ToString(cause) + "); creating one for " +
                       std::to_string(maxPlayers));
  net::RoomSession::instance->CreateRoom(maxPlayers);
}

void RoomConnector::OnCreateRoomFailed(net::JoinFailCause cause) {
  runtime().log().Error(std::string("Cause: the room could not be created: ") + net::protocol::ToString(cause));
  ShowNoConnection();
}

void RoomConnector::OnConnectionFailed(net::DisconnectCause cause) {
  runtime().log().Error(std::string("Cause: ") + net::protocol::ToString(cause));
  ShowNoConnection();
}

void RoomConnector::OnJoinedRoom() {
  // Set before ShowProgress, which then clears the label at once.
  joined_ = true;
  ShowProgress();
  const net::RoomSession& session = *net::RoomSession::instance;
  runtime().log().Info("joined room " + session.client()->RoomName() + " as player " +
                       std::to_string(session.LocalActor()) + (session.IsMasterClient() ? ", the master client" : ""));
}

void RoomConnector::ShowProgress() {
  engine::TextLabel* label = progressText.get();
  if (!label) return;
  const net::RoomSession* session = net::RoomSession::instance.get();
  std::string text;
  if (session && !joined_ && !failed_) {
    if (session->EndpointPending()) {
      text = "Looking for a game on the local network ...";
    } else if (session->IsConnected()) {
      text = "Joining a room ...";
    } else if (session->IsConnecting() || ConnectInUpdate) {
      // An attempt that is still due counts as connecting, so the label has text before Connect is
      // called.
      text = "Connecting to the room service ...";
    }
  }
  label->text = text;
}

void RoomConnector::ShowNoConnection() {
  // Set first so that ShowProgress empties the label before the notice appears.
  failed_ = true;
  ShowProgress();
  if (!noInternetConnectionTemplate.empty()) runtime().Instantiate(noInternetConnectionTemplate, {}, 0.0f);
}

}  // namespace game
