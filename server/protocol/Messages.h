#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <msgpack.hpp>

#include "server/protocol/MessageWriter.h"
#include "server/protocol/Types.h"

// The packets of the room service, one struct per packet. docs/protocol.md
// gives the same list with the field types on the wire.
namespace net::protocol {

// Requests, client to server. Strings and spans point into the received
// packet and live as long as it does.
namespace op {

struct Hello {
  std::uint32_t protocolVersion = kProtocolVersion;
  std::string_view appVersion;  // at most kMaxNameBytes; the server judges its content
};
struct JoinRandomRoom {};
struct CreateRoom {
  std::uint32_t maxPlayers = 0;   // 0: the server's default capacity
  std::uint32_t playerTtlMs = 0;  // how long a dropped player keeps its place; 0: not at all
};
struct JoinRoom {
  std::string_view roomName;
};
struct LeaveRoom {
  bool becomeInactive = false;
};
struct Instantiate {
  ViewId viewId = 0;
  std::string_view templateName;
  Vec3 position;
  Quat rotation;
  std::uint8_t group = 0;
  bool roomObject = false;
};
struct DestroyView {
  ViewId viewId = 0;
};
struct DestroyPlayerViews {
  ActorNumber actor = kNoActor;
};
struct Rpc {
  ViewId viewId = 0;
  std::uint32_t procedureIndex = 0;
  std::string_view procedureName;  // set when the sender does not know the index yet
  RpcTarget target = RpcTarget::All;
  bool replaceCache = false;
  ActorNumber targetActor = kNoActor;     // only for RpcTarget::Player
  std::span<const std::uint8_t> args;     // checked typed values, relayed as they are
  std::size_t argCount = 0;
};
struct State {
  ViewId viewId = 0;
  std::span<const std::uint8_t> values;
  std::size_t valueCount = 0;
};
struct SetMasterClient {
  ActorNumber actor = kNoActor;
};
struct Ping {
  double clientTimeSeconds = 0.0;
};
// Takes the place a Redirect promised on this node.
struct JoinWithTicket {
  std::string_view roomName;
  Token ticket{};
};
// Back into a room as the inactive player it left, with the token it got.
struct RejoinRoom {
  std::string_view roomName;
  ActorNumber actor = kNoActor;
  Token token{};
};

}  // namespace op

using ClientMessage =
    std::variant<op::Hello, op::JoinRandomRoom, op::CreateRoom, op::JoinRoom, op::LeaveRoom,
                 op::Instantiate, op::DestroyView, op::DestroyPlayerViews, op::Rpc, op::State,
                 op::SetMasterClient, op::Ping, op::JoinWithTicket, op::RejoinRoom>;

// Events, server to client. These own their data: the client keeps some.
namespace ev {

struct Welcome {
  std::uint32_t protocolVersion = kProtocolVersion;
  double serverTimeSeconds = 0.0;
  std::uint32_t maxMessageBytes = 0;  // the server drops larger packets
};
struct JoinedRoom {
  std::string roomName;
  ActorNumber actor = kNoActor;
  ActorNumber masterClient = kNoActor;  // kNoActor only while every other player is inactive
  std::uint32_t maxPlayers = 0;
  std::uint32_t playerTtlMs = 0;
  Token rejoinToken{};                       // for RejoinRoom; a new one with every join
  std::vector<ActorNumber> players;          // active, including the joiner, ascending
  std::vector<ActorNumber> inactivePlayers;  // holding their places, ascending
};
struct JoinFailed {
  JoinOperation operation = JoinOperation::Random;
  JoinFailCause cause = JoinFailCause::NoMatchingRoom;
};
struct PlayerEntered {
  ActorNumber actor = kNoActor;
};
struct PlayerLeft {
  ActorNumber actor = kNoActor;
  bool inactive = false;
};
struct MasterClientSwitched {
  ActorNumber actor = kNoActor;
};
struct ProcedureName {
  std::uint32_t index = 0;
  std::string name;
};
struct Instantiated {
  ViewId viewId = 0;
  ActorNumber owner = kNoActor;  // kNoActor: a room object
  std::string templateName;
  Vec3 position;
  Quat rotation;
  std::uint8_t group = 0;
  std::uint32_t serverTimeMs = 0;
};
struct ViewDestroyed {
  ViewId viewId = 0;
  ActorNumber sender = kNoActor;
};
struct PlayerViewsDestroyed {
  ActorNumber actor = kNoActor;
};
struct RpcEvent {
  ViewId viewId = 0;
  std::uint32_t procedureIndex = 0;
  ActorNumber sender = kNoActor;
  std::uint32_t serverTimeMs = 0;
  std::vector<Value> args;
};
struct StateEvent {
  ViewId viewId = 0;
  ActorNumber sender = kNoActor;
  std::uint32_t serverTimeMs = 0;
  std::vector<Value> values;
};
struct Pong {
  double clientTimeSeconds = 0.0;
  double serverTimeSeconds = 0.0;
};
// The join is answered on another node: connect there and send
// JoinWithTicket with this room name and ticket.
struct Redirect {
  JoinOperation operation = JoinOperation::Random;
  std::string address;  // "HOST:PORT"
  std::string roomName;
  Token ticket{};
};
struct PlayerInactive {
  ActorNumber actor = kNoActor;
};
struct PlayerRejoined {
  ActorNumber actor = kNoActor;
};
// Messages of this client that the service dropped: count of this reason
// since the last Refused of the same reason; opcode of the latest one (0
// when it could not be read).
struct Refused {
  RefusalReason reason = RefusalReason::Malformed;
  std::uint32_t count = 0;
  std::uint8_t opcode = 0;
};

}  // namespace ev

using ServerEvent =
    std::variant<ev::Welcome, ev::JoinedRoom, ev::JoinFailed, ev::PlayerEntered, ev::PlayerLeft,
                 ev::MasterClientSwitched, ev::ProcedureName, ev::Instantiated, ev::ViewDestroyed,
                 ev::PlayerViewsDestroyed, ev::RpcEvent, ev::StateEvent, ev::Pong, ev::Redirect,
                 ev::PlayerInactive, ev::PlayerRejoined, ev::Refused>;

enum class DecodeStatus : std::uint8_t {
  Ok,
  UnknownOperation,  // the first value is no opcode of this direction
  Malformed,         // truncated, wrong types, values out of range or trailing bytes
};

DecodeStatus DecodeClientMessage(std::span<const std::uint8_t> packet, msgpack::zone& zone,
                                 ClientMessage& out);
DecodeStatus DecodeServerEvent(std::span<const std::uint8_t> packet, msgpack::zone& zone,
                               ServerEvent& out);
// The opcode of a packet as the decoders read it, even when the rest is
// malformed; 0 when the first value is no opcode at all.
std::uint8_t PeekOpcode(std::span<const std::uint8_t> packet, msgpack::zone& zone);

// Encoders, each writing one whole packet into a cleared writer.
void Encode(MessageWriter& w, const op::Hello& m);
void Encode(MessageWriter& w, const op::JoinRandomRoom& m);
void Encode(MessageWriter& w, const op::CreateRoom& m);
void Encode(MessageWriter& w, const op::JoinRoom& m);
void Encode(MessageWriter& w, const op::LeaveRoom& m);
void Encode(MessageWriter& w, const op::Instantiate& m);
void Encode(MessageWriter& w, const op::DestroyView& m);
void Encode(MessageWriter& w, const op::DestroyPlayerViews& m);
void Encode(MessageWriter& w, const op::SetMasterClient& m);
void Encode(MessageWriter& w, const op::Ping& m);
void Encode(MessageWriter& w, const op::JoinWithTicket& m);
void Encode(MessageWriter& w, const op::RejoinRoom& m);
// A procedure call names its procedure by index when procedureName is empty.
void EncodeRpc(MessageWriter& w, ViewId viewId, std::uint32_t procedureIndex,
               std::string_view procedureName, RpcTarget target, bool replaceCache,
               ActorNumber targetActor, std::span<const Value> args);
void EncodeState(MessageWriter& w, ViewId viewId, std::span<const Value> values);

void Encode(MessageWriter& w, const ev::Welcome& m);
void Encode(MessageWriter& w, const ev::JoinedRoom& m);
void Encode(MessageWriter& w, const ev::JoinFailed& m);
void Encode(MessageWriter& w, const ev::PlayerEntered& m);
void Encode(MessageWriter& w, const ev::PlayerLeft& m);
void Encode(MessageWriter& w, const ev::MasterClientSwitched& m);
void Encode(MessageWriter& w, const ev::ProcedureName& m);
void Encode(MessageWriter& w, const ev::Instantiated& m);
void Encode(MessageWriter& w, const ev::ViewDestroyed& m);
void Encode(MessageWriter& w, const ev::PlayerViewsDestroyed& m);
void Encode(MessageWriter& w, const ev::RpcEvent& m);
void Encode(MessageWriter& w, const ev::StateEvent& m);
void Encode(MessageWriter& w, const ev::Pong& m);
void Encode(MessageWriter& w, const ev::Redirect& m);
void Encode(MessageWriter& w, const ev::PlayerInactive& m);
void Encode(MessageWriter& w, const ev::PlayerRejoined& m);
void Encode(MessageWriter& w, const ev::Refused& m);
// The relay forms: arguments pass through as the sender encoded them.
void EncodeRpcRelay(MessageWriter& w, ViewId viewId, std::uint32_t procedureIndex,
                    ActorNumber sender, std::uint32_t serverTimeMs,
                    std::span<const std::uint8_t> args);
void EncodeStateRelay(MessageWriter& w, ViewId viewId, ActorNumber sender,
                      std::uint32_t serverTimeMs, std::span<const std::uint8_t> values);

// The byte that carries an RPC target and its options.
inline constexpr std::uint8_t kReplaceCacheFlag = 0x10;

}  // namespace net::protocol
