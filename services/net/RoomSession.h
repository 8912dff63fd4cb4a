#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/RuntimeInstance.h"
#include "services/net/Client.h"
#include "services/net/ClientListener.h"
#include "services/net/RpcCall.h"

namespace engine {
class Entity;
class Runtime;
}  // namespace engine

namespace net {

class NetworkView;

// A runtime's link to the room service, as the game's components see it:
// one per runtime, kept across scene loads. It services the client once a
// frame (in its Update), turns instanced views into entities of the named
// templates, hands remote procedures and state streams to the views'
// components, tells every NetworkBehaviour of the service's notifications,
// and refuses what the network sends that a sender may not send or that
// does not fit: each refusal is counted and logged, at most once a second
// per message name.
class RoomSession : public engine::Component, private ClientListener {
 public:
  static inline engine::RuntimeInstance<RoomSession> instance;

  // Farther than any arena reaches: instancing or moving an entity past this
  // from the network is refused.
  static constexpr float kMaxCoordinate = 10000.0f;  // units
  // Template names of the scene's own views in the room: this prefix and the
  // view's sceneViewKey.
  static constexpr std::string_view kSceneViewPrefix = "scene:";

  // The runtime's session, made (and marked to survive scene loads) when it
  // has none. Owned by the runtime's entity.
  static RoomSession& Ensure(engine::Runtime& runtime);

  // Used when the client is made, at the first Connect.
  ClientSettings clientSettings;

  // Where Connect goes. While an endpoint is pending (a search of the local
  // network is under way) there is none yet.
  void SetEndpoint(std::string host, std::uint16_t port);
  void SetEndpointPending();
  bool EndpointPending() const { return endpointPending_; }
  bool HasEndpoint() const { return !endpointPending_ && endpointPort_ != 0; }
  const std::string& EndpointHost() const { return endpointHost_; }
  std::uint16_t EndpointPort() const { return endpointPort_; }

  // Templates that other players may instance here by name; anything else
  // they instance is refused.
  void AllowNetworkTemplate(std::string templateName);

  // False without an endpoint, or while connected or connecting;
  // OnConnectedToMaster or OnConnectionFailed follows.
  bool Connect(std::string_view appVersion);
  void Disconnect();
  bool IsConnected() const;
  bool IsConnecting() const { return connecting_; }
  bool JoinRandomRoom();
  bool CreateRoom(std::uint32_t maxPlayers);
  // Every networked entity stays where it is, unbound.
  bool LeaveRoom(bool becomeInactive);

  bool InRoom() const;
  bool IsMasterClient() const;
  ActorNumber LocalActor() const;
  ActorNumber MasterClient() const;
  // Ascending; empty outside a room.
  const std::vector<ActorNumber>& Players() const;
  // The room's shared clock, seconds; 0 before the first time sample.
  double ServerTime() const;
  // Asks the service to make the player master client. A repeat of the same
  // request within a second is not sent again.
  bool SetMasterClient(ActorNumber actor);

  // Creates the template here and on every device in the room, and on every
  // later joiner while this player stays. The entity (owned by the scene),
  // or nullptr when not in a room or the template has no NetworkView.
  engine::Entity* Instantiate(std::string_view templateName, engine::Vec3 position, float rotationDegrees,
                              std::uint8_t group = 0);
  // The same as a room object, which stays when players leave; master only.
  engine::Entity* InstantiateRoomObject(std::string_view templateName, engine::Vec3 position,
                                        float rotationDegrees, std::uint8_t group = 0);
  // Removes a networked entity here and on every device; allowed to its
  // owner, and to the master client for a room object.
  bool Destroy(engine::Entity& entity);
  // Removes every networked entity this player owns, on every device.
  bool DestroyPlayerObjects(ActorNumber actor);

  // The bound view of that id here, or nullptr.
  NetworkView* FindView(ViewId viewId) const;

  bool SendRpc(ViewId viewId, std::string_view procedureName, RpcTarget target, std::span<const Value> args);
  bool SendRpcToPlayer(ViewId viewId, std::string_view procedureName, ActorNumber actor,
                       std::span<const Value> args);

  // Calls, states and instancings from the network refused so far.
  std::uint64_t RefusedMessages() const { return refused_; }
  std::uint64_t RefusedMessages(std::string_view name) const;
  // Bytes of the current connection; 0 without one.
  std::uint64_t BytesSent() const;
  std::uint64_t BytesReceived() const;
  const Client* client() const { return client_.get(); }

  // A view that goes away unbinds itself here.
  void Forget(NetworkView& view);

  void Update() override;
  void OnDestroy() override;

 private:
  void OnConnected() override;
  void OnConnectionFailed(DisconnectCause cause) override;
  void OnDisconnected(DisconnectCause cause) override;
  void OnJoinedRoom() override;
  void OnJoinRandomFailed(JoinFailCause cause) override;
  void OnCreateRoomFailed(JoinFailCause cause) override;
  void OnPlayerEntered(ActorNumber actor) override;
  void OnPlayerLeft(ActorNumber actor, bool inactive) override;
  void OnMasterClientSwitched(ActorNumber newMaster) override;
  void OnInstantiate(const ViewInfo& view) override;
  void OnViewDestroyed(ViewId viewId) override;
  void OnRpc(const RpcMessage& message) override;
  void OnWriteState(ViewId viewId, std::vector<Value>& values) override;
  void OnState(const StateMessage& message) override;

  template <class F>
  void Notify(F&& notify);
  engine::Entity* InstantiateAs(std::string_view templateName, engine::Vec3 position, float rotationDegrees,
                                std::uint8_t group, bool roomObject);
  void BindView(NetworkView& view, ViewId viewId, ActorNumber owner, bool roomObject);
  void BindSceneViews();
  void UnbindAll();
  RpcRefusal CheckSender(const RpcDescriptor& procedure, const NetworkView& view, const RpcCall& call) const;
  void Refuse(std::string_view what, ActorNumber sender, std::string_view reason);

  std::unique_ptr<Client> client_;
  std::string endpointHost_;
  std::uint16_t endpointPort_ = 0;
  bool endpointPending_ = false;
  bool connecting_ = false;
  std::set<std::string, std::less<>> allowedTemplates_;
  std::unordered_map<ViewId, engine::Ref<NetworkView>> views_;
  // Calls stamped before this are the room's replay on joining: the moment
  // the join was asked for, on the room's clock, less the clock's error, so
  // that no call relayed after the join can pass for one.
  double joinedAtServerSeconds_ = 0.0;
  void MarkJoinRequest();

  ActorNumber lastMasterRequest_ = kNoActor;
  double lastMasterRequestRealSeconds_ = -1.0;

  std::uint64_t refused_ = 0;
  struct RefusalLog {
    std::uint64_t count = 0;
    double lastLineRealSeconds = -1.0e9;
  };
  std::map<std::string, RefusalLog, std::less<>> refusedByName_;
};

}  // namespace net
