/*
 * Turns received packets into message structs and message structs into packets, for both
 * directions of the room service. A packet is an opcode followed by its fields in a fixed order
 * without tags, so each decoder case and the matching encoder must list the same fields in the
 * same order. The decoders check the size, read the opcode, fill the struct for it and accept the
 * packet when nothing failed and no bytes are left over. RPC and state values are checked but stay
 * encoded on the request side, so the relay encoders can splice them into events; the event
 * decoder builds them as values.
 */
#include "server/protocol/Messages.h"

#include "server/protocol/MessageReader.h"
#include "server/protocol/Opcode.h"

namespace net::protocol {

namespace {

// Reads may ignore their results because the reader remembers a failure until this check. Leftover
// bytes fail too: a JoinRandomRoom opcode followed by one more value is Malformed.
DecodeStatus Finish(const MessageReader& r) {
  return (!r.Failed() && r.AtEnd()) ? DecodeStatus::Ok : DecodeStatus::Malformed;
}

// Reads up to the end of the packet, so these values must be the last field. No values at all is a
// valid, empty list.
bool ReadTypedValues(MessageReader& r, std::vector<Value>& out) {
  out.clear();
  while (!r.AtEnd()) {
    // Tested before the next read: exactly kMaxValues values pass, and one more fails without
    // being decoded.
    if (out.size() == kMaxValues) return false;
    Value value;
    if (!r.TypedValue(value)) return false;
    out.push_back(std::move(value));
  }
  return true;
}

}  // namespace

// The result in out counts only when Ok is returned. Most cases store the message before Finish
// judges it, so after Malformed out may hold a partly filled message, and after an early return it
// still holds its former content.
DecodeStatus DecodeClientMessage(std::span<const std::uint8_t> packet, msgpack::zone& zone,
                                 ClientMessage& out) {
  if (packet.empty() || packet.size() > kMaxPacketBytes) return DecodeStatus::Malformed;
  MessageReader r(packet, zone);
  std::uint8_t opcode = 0;
  if (!r.Uint8(opcode)) return DecodeStatus::Malformed;
  switch (static_cast<Opcode>(opcode)) {
    case Opcode::Hello: {
      // The && chain stops at the first failed read, so the later fields keep their defaults, and
      // Finish reports the failure.
      op::Hello m;
      (void)(r.Uint32(m.protocolVersion) && r.Text(m.appVersion, kMaxNameBytes));
      out = m;
      return Finish(r);
    }
    case Opcode::JoinRandomRoom:
      out = op::JoinRandomRoom{};
      return Finish(r);
    case Opcode::CreateRoom: {
      op::CreateRoom m;
      (void)(r.Uint32(m.maxPlayers) && r.Uint32(m.playerTtlMs));
      out = m;
      return Finish(r);
    }
    case Opcode::JoinRoom: {
      op::JoinRoom m;
      r.Name(m.roomName);
      out = m;
      return Finish(r);
    }
    case Opcode::LeaveRoom: {
      op::LeaveRoom m;
      r.Bool(m.becomeInactive);
      out = m;
      return Finish(r);
    }
    case Opcode::Instantiate: {
      op::Instantiate m;
      (void)(r.Uint32(m.viewId) && r.Name(m.templateName) && r.Vector(m.position) &&
          r.Rotation(m.rotation) && r.Uint8(m.group) && r.Bool(m.roomObject));
      out = m;
      return Finish(r);
    }
    case Opcode::DestroyView: {
      op::DestroyView m;
      r.Uint32(m.viewId);
      out = m;
      return Finish(r);
    }
    case Opcode::DestroyPlayerViews: {
      op::DestroyPlayerViews m;
      r.Uint32(m.actor);
      out = m;
      return Finish(r);
    }
    case Opcode::Rpc: {
      op::Rpc m;
      // This case returns early on a failed read because the target byte decides what follows and
      // has to be valid before it is taken apart.
      std::uint8_t targetByte = 0;
      if (!(r.Uint32(m.viewId) && r.IndexOrName(m.procedureIndex, m.procedureName) &&
            r.Uint8(targetByte))) {
        return DecodeStatus::Malformed;
      }
      // The low four bits are the target and 0x10 is the replace flag. 0x12 splits into target 2
      // with the flag set; 0x22 is refused because bit 0x20 belongs to neither.
      const std::uint8_t target = targetByte & 0x0f;
      if (target >= kRpcTargetCount || (targetByte & ~(0x0f | kReplaceCacheFlag)) != 0) {
        return DecodeStatus::Malformed;
      }
      m.target = static_cast<RpcTarget>(target);
      m.replaceCache = (targetByte & kReplaceCacheFlag) != 0;
      // The actor number is on the wire for this target alone. With other targets the next value
      // is already the first argument, so reading it unconditionally would swallow an argument.
      if (m.target == RpcTarget::Player && !r.Uint32(m.targetActor)) return DecodeStatus::Malformed;
      // Taken before the check below moves the reader on, as this offset is where the arguments
      // begin.
      const std::size_t argsOffset = r.Offset();
      if (!r.CheckTypedValues(kMaxValues, m.argCount)) return DecodeStatus::Malformed;
      // The check ran through to the end of the packet, so the rest of the packet is exactly the
      // arguments and Finish is not needed. Without arguments the offset equals the packet size
      // and the span is empty.
      m.args = packet.subspan(argsOffset);
      out = m;
      return DecodeStatus::Ok;
    }
    case Opcode::State: {
      op::State m;
      if (!r.Uint32(m.viewId)) return DecodeStatus::Malformed;
      // As with Rpc, the offset is noted before the check consumes the values, which then stay in
      // their encoded form.
      const std::size_t valuesOffset = r.Offset();
      if (!r.CheckTypedValues(kMaxValues, m.valueCount)) return DecodeStatus::Malformed;
      m.values = packet.subspan(valuesOffset);
      out = m;
      return DecodeStatus::Ok;
    }
    case Opcode::SetMasterClient: {
      op::SetMasterClient m;
      r.Uint32(m.actor);
      out = m;
      return Finish(r);
    }
    case Opcode::Ping: {
      op::Ping m;
      r.Float64(m.clientTimeSeconds);
      out = m;
      return Finish(r);
    }
    case Opcode::JoinWithTicket: {
      op::JoinWithTicket m;
      (void)(r.Name(m.roomName) && r.TokenBytes(m.ticket));
      out = m;
      return Finish(r);
    }
    case Opcode::RejoinRoom: {
      op::RejoinRoom m;
      (void)(r.Name(m.roomName) && r.Uint32(m.actor) && r.TokenBytes(m.token));
      out = m;
      return Finish(r);
    }
    // Opcode covers both directions, so a server event's opcode sent as a request ends up here as
    // well.
    default:
      return DecodeStatus::UnknownOperation;
  }
}

// Returns the number without asking whether it names a known operation, and applies no size limit.
// It runs a reader of its own on the zone, so containers decoded into that zone earlier must no
// longer be needed.
std::uint8_t PeekOpcode(std::span<const std::uint8_t> packet, msgpack::zone& zone) {
  if (packet.empty()) return 0;
  MessageReader r(packet, zone);
  std::uint8_t opcode = 0;
  return r.Uint8(opcode) ? opcode : 0;
}

DecodeStatus DecodeServerEvent(std::span<const std::uint8_t> packet, msgpack::zone& zone,
                               ServerEvent& out) {
  // Events may be larger than requests: a relayed RPC adds the sender and the server time, up to
  // five bytes each, to arguments that may already fill a request.
  if (packet.empty() || packet.size() > kMaxPacketBytes + kMaxRelayGrowthBytes) return DecodeStatus::Malformed;
  MessageReader r(packet, zone);
  std::uint8_t opcode = 0;
  if (!r.Uint8(opcode)) return DecodeStatus::Malformed;
  // Names are read as views into the packet and then copied into the event's own strings, so the
  // event can outlive the packet.
  std::string_view text;
  switch (static_cast<Opcode>(opcode)) {
    case Opcode::Welcome: {
      ev::Welcome m;
      (void)(r.Uint32(m.protocolVersion) && r.Float64(m.serverTimeSeconds) &&
             r.Uint32(m.maxMessageBytes));
      out = m;
      return Finish(r);
    }
    case Opcode::JoinedRoom: {
      ev::JoinedRoom m;
      if (!(r.Name(text) && r.Uint32(m.actor) && r.Uint32(m.masterClient) &&
            r.Uint32(m.maxPlayers) && r.Uint32(m.playerTtlMs) && r.TokenBytes(m.rejoinToken))) {
        return DecodeStatus::Malformed;
      }
      m.roomName = text;
      // Two counted lists: the active players, then the inactive ones.
      for (std::vector<ActorNumber>* list : {&m.players, &m.inactivePlayers}) {
        std::uint32_t count = 0;
        // The count is bounded before reserve, so a short packet that claims billions of players
        // cannot cause a huge allocation. The limit applies to each list separately.
        if (!r.Uint32(count) || count > kMaxListedPlayers) return DecodeStatus::Malformed;
        list->reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
          ActorNumber actor = kNoActor;
          if (!r.Uint32(actor)) return DecodeStatus::Malformed;
          list->push_back(actor);
        }
      }
      out = std::move(m);
      return Finish(r);
    }
    case Opcode::JoinFailed: {
      std::uint8_t operation = 0;
      std::uint8_t cause = 0;
      // Operations count from 0, but causes from 1 up to and including kMaxJoinFailCause, so a
      // cause of 0 is Malformed. The ranges are checked before the casts below.
      if (!(r.Uint8(operation) && r.Uint8(cause)) || operation >= kJoinOperationCount ||
          cause < 1 || cause > kMaxJoinFailCause) {
        return DecodeStatus::Malformed;
      }
      out = ev::JoinFailed{static_cast<JoinOperation>(operation), static_cast<JoinFailCause>(cause)};
      return Finish(r);
    }
    case Opcode::PlayerEntered: {
      ev::PlayerEntered m;
      r.Uint32(m.actor);
      out = m;
      return Finish(r);
    }
    case Opcode::PlayerLeft: {
      ev::PlayerLeft m;
      (void)(r.Uint32(m.actor) && r.Bool(m.inactive));
      out = m;
      return Finish(r);
    }
    case Opcode::MasterClientSwitched: {
      ev::MasterClientSwitched m;
      r.Uint32(m.actor);
      out = m;
      return Finish(r);
    }
    case Opcode::ProcedureName: {
      ev::ProcedureName m;
      if (!(r.Uint32(m.index) && r.Name(text))) return DecodeStatus::Malformed;
      m.name = text;
      out = std::move(m);
      return Finish(r);
    }
    case Opcode::Instantiated: {
      ev::Instantiated m;
      if (!(r.Uint32(m.viewId) && r.Uint32(m.owner) && r.Name(text) && r.Vector(m.position) &&
            r.Rotation(m.rotation) && r.Uint8(m.group) && r.Uint32(m.serverTimeMs))) {
        return DecodeStatus::Malformed;
      }
      m.templateName = text;
      out = std::move(m);
      return Finish(r);
    }
    case Opcode::ViewDestroyed: {
      ev::ViewDestroyed m;
      (void)(r.Uint32(m.viewId) && r.Uint32(m.sender));
      out = m;
      return Finish(r);
    }
    case Opcode::PlayerViewsDestroyed: {
      ev::PlayerViewsDestroyed m;
      r.Uint32(m.actor);
      out = m;
      return Finish(r);
    }
    case Opcode::RpcEvent: {
      ev::RpcEvent m;
      // The four numbers come first because ReadTypedValues takes everything that remains.
      if (!(r.Uint32(m.viewId) && r.Uint32(m.procedureIndex) && r.Uint32(m.sender) &&
            r.Uint32(m.serverTimeMs) && ReadTypedValues(r, m.args))) {
        return DecodeStatus::Malformed;
      }
      out = std::move(m);
      return Finish(r);
    }
    case Opcode::StateEvent: {
      ev::StateEvent m;
      if (!(r.Uint32(m.viewId) && r.Uint32(m.sender) && r.Uint32(m.serverTimeMs) &&
            ReadTypedValues(r, m.values))) {
        return DecodeStatus::Malformed;
      }
      out = std::move(m);
      return Finish(r);
    }
    case Opcode::Pong: {
      ev::Pong m;
      (void)(r.Float64(m.clientTimeSeconds) && r.Float64(m.serverTimeSeconds));
      out = m;
      return Finish(r);
    }
    case Opcode::Redirect: {
      ev::Redirect m;
      std::uint8_t operation = 0;
      // The address is read with Name, so it has to satisfy the same rules as a room name.
      std::string_view address;
      // Only the three joins a client asks for are ever redirected.
      if (!(r.Uint8(operation) && r.Name(address) && r.Name(text) && r.TokenBytes(m.ticket)) ||
          operation > static_cast<std::uint8_t>(JoinOperation::ByName)) {
        return DecodeStatus::Malformed;
      }
      m.operation = static_cast<JoinOperation>(operation);
      m.address = address;
      m.roomName = text;
      out = std::move(m);
      return Finish(r);
    }
    case Opcode::PlayerInactive: {
      ev::PlayerInactive m;
      r.Uint32(m.actor);
      out = m;
      return Finish(r);
    }
    case Opcode::PlayerRejoined: {
      ev::PlayerRejoined m;
      r.Uint32(m.actor);
      out = m;
      return Finish(r);
    }
    case Opcode::Refused: {
      ev::Refused m;
      std::uint8_t reason = 0;
      // The reason must be in range before it is cast. The opcode is taken as it comes, since it
      // may be 0 or a number that names no operation.
      if (!(r.Uint8(reason) && r.Uint32(m.count) && r.Uint8(m.opcode)) ||
          reason >= kRefusalReasonCount) {
        return DecodeStatus::Malformed;
      }
      m.reason = static_cast<RefusalReason>(reason);
      out = m;
      return Finish(r);
    }
    default:
      return DecodeStatus::UnknownOperation;
  }
}

// The encoders do not check lengths or ranges. An appVersion longer than kMaxNameBytes is written
// without complaint, and DecodeClientMessage then calls it Malformed.
void Encode(MessageWriter& w, const op::Hello& m) {
  w.Op(Opcode::Hello).Uint(m.protocolVersion).Str(m.appVersion);
}
void Encode(MessageWriter& w, const op::JoinRandomRoom&) { w.Op(Opcode::JoinRandomRoom); }
void Encode(MessageWriter& w, const op::CreateRoom& m) {
  w.Op(Opcode::CreateRoom).Uint(m.maxPlayers).Uint(m.playerTtlMs);
}
void Encode(MessageWriter& w, const op::JoinRoom& m) { w.Op(Opcode::JoinRoom).Str(m.roomName); }
void Encode(MessageWriter& w, const op::LeaveRoom& m) {
  w.Op(Opcode::LeaveRoom).Bool(m.becomeInactive);
}
void Encode(MessageWriter& w, const op::Instantiate& m) {
  w.Op(Opcode::Instantiate)
      .Uint(m.viewId)
      .Str(m.templateName)
      .Vector(m.position)
      .Rotation(m.rotation)
      .Uint(m.group)
      .Bool(m.roomObject);
}
void Encode(MessageWriter& w, const op::DestroyView& m) {
  w.Op(Opcode::DestroyView).Uint(m.viewId);
}
void Encode(MessageWriter& w, const op::DestroyPlayerViews& m) {
  w.Op(Opcode::DestroyPlayerViews).Uint(m.actor);
}
void Encode(MessageWriter& w, const op::SetMasterClient& m) {
  w.Op(Opcode::SetMasterClient).Uint(m.actor);
}
// Float64 keeps a whole number such as 5.0 a double on the wire instead of an integer.
void Encode(MessageWriter& w, const op::Ping& m) {
  w.Op(Opcode::Ping).Float64(m.clientTimeSeconds);
}
// The ticket goes out as a bin, not a string, because TokenBytes accepts nothing else.
void Encode(MessageWriter& w, const op::JoinWithTicket& m) {
  w.Op(Opcode::JoinWithTicket).Str(m.roomName).Bin(m.ticket);
}
void Encode(MessageWriter& w, const op::RejoinRoom& m) {
  w.Op(Opcode::RejoinRoom).Str(m.roomName).Uint(m.actor).Bin(m.token);
}

void EncodeRpc(MessageWriter& w, ViewId viewId, std::uint32_t procedureIndex,
               std::string_view procedureName, RpcTarget target, bool replaceCache,
               ActorNumber targetActor, std::span<const Value> args) {
  w.Op(Opcode::Rpc).Uint(viewId);
  // The MessagePack type of this value tells IndexOrName which form was sent. A name takes
  // precedence, and procedureIndex is then ignored.
  if (procedureName.empty()) {
    w.Uint(procedureIndex);
  } else {
    w.Str(procedureName);
  }
  // Target 2 with replaceCache gives 0x12, the byte the Rpc case of DecodeClientMessage takes
  // apart.
  w.Uint(static_cast<std::uint8_t>(target) | (replaceCache ? kReplaceCacheFlag : 0));
  // Must be written under the same condition as the decoder reads it, or the actor number would
  // pass as an argument.
  if (target == RpcTarget::Player) w.Uint(targetActor);
  w.TypedValues(args);
}

void EncodeState(MessageWriter& w, ViewId viewId, std::span<const Value> values) {
  w.Op(Opcode::State).Uint(viewId).TypedValues(values);
}

void Encode(MessageWriter& w, const ev::Welcome& m) {
  w.Op(Opcode::Welcome).Uint(m.protocolVersion).Float64(m.serverTimeSeconds).Uint(m.maxMessageBytes);
}
// Unlike typed values, the two lists need counts, since the first does not end with the packet.
// Players 1 and 2 with nobody inactive end the packet with 2, 1, 2, 0.
void Encode(MessageWriter& w, const ev::JoinedRoom& m) {
  w.Op(Opcode::JoinedRoom)
      .Str(m.roomName)
      .Uint(m.actor)
      .Uint(m.masterClient)
      .Uint(m.maxPlayers)
      .Uint(m.playerTtlMs)
      .Bin(m.rejoinToken)
      .Uint(m.players.size());
  for (const ActorNumber actor : m.players) w.Uint(actor);
  // Written even when the list is empty, because the decoder reads both counts.
  w.Uint(m.inactivePlayers.size());
  for (const ActorNumber actor : m.inactivePlayers) w.Uint(actor);
}
void Encode(MessageWriter& w, const ev::JoinFailed& m) {
  w.Op(Opcode::JoinFailed)
      .Uint(static_cast<std::uint8_t>(m.operation))
      .Uint(static_cast<std::uint8_t>(m.cause));
}
void Encode(MessageWriter& w, const ev::PlayerEntered& m) {
  w.Op(Opcode::PlayerEntered).Uint(m.actor);
}
void Encode(MessageWriter& w, const ev::PlayerLeft& m) {
  w.Op(Opcode::PlayerLeft).Uint(m.actor).Bool(m.inactive);
}
void Encode(MessageWriter& w, const ev::MasterClientSwitched& m) {
  w.Op(Opcode::MasterClientSwitched).Uint(m.actor);
}
void Encode(MessageWriter& w, const ev::ProcedureName& m) {
  w.Op(Opcode::ProcedureName).Uint(m.index).Str(m.name);
}
void Encode(MessageWriter& w, const ev::Instantiated& m) {
  w.Op(Opcode::Instantiated)
      .Uint(m.viewId)
      .Uint(m.owner)
      .Str(m.templateName)
      .Vector(m.position)
      .Rotation(m.rotation)
      .Uint(m.group)
      .Uint(m.serverTimeMs);
}
// Both fields are plain numbers, so swapping them here would still decode as Ok, with the values
// exchanged.
void Encode(MessageWriter& w, const ev::ViewDestroyed& m) {
  w.Op(Opcode::ViewDestroyed).Uint(m.viewId).Uint(m.sender);
}
void Encode(MessageWriter& w, const ev::PlayerViewsDestroyed& m) {
  w.Op(Opcode::PlayerViewsDestroyed).Uint(m.actor);
}
// Must keep the layout of EncodeRpcRelay, as the same decoder case reads both.
void Encode(MessageWriter& w, const ev::RpcEvent& m) {
  w.Op(Opcode::RpcEvent)
      .Uint(m.viewId)
      .Uint(m.procedureIndex)
      .Uint(m.sender)
      .Uint(m.serverTimeMs)
      .TypedValues(m.args);
}
void Encode(MessageWriter& w, const ev::StateEvent& m) {
  w.Op(Opcode::StateEvent).Uint(m.viewId).Uint(m.sender).Uint(m.serverTimeMs).TypedValues(m.values);
}
void Encode(MessageWriter& w, const ev::Pong& m) {
  w.Op(Opcode::Pong).Float64(m.clientTimeSeconds).Float64(m.serverTimeSeconds);
}
// Address and room name are both read with Name, so a swapped order would go unnoticed by the
// decoder.
void Encode(MessageWriter& w, const ev::Redirect& m) {
  w.Op(Opcode::Redirect)
      .Uint(static_cast<std::uint8_t>(m.operation))
      .Str(m.address)
      .Str(m.roomName)
      .Bin(m.ticket);
}
void Encode(MessageWriter& w, const ev::PlayerInactive& m) {
  w.Op(Opcode::PlayerInactive).Uint(m.actor);
}
void Encode(MessageWriter& w, const ev::PlayerRejoined& m) {
  w.Op(Opcode::PlayerRejoined).Uint(m.actor);
}
void Encode(MessageWriter& w, const ev::Refused& m) {
  w.Op(Opcode::Refused).Uint(static_cast<std::uint8_t>(m.reason)).Uint(m.count).Uint(m.opcode);
}

// Expects args that DecodeClientMessage has checked, as they are appended unexamined. The event
// carries the procedure as a number only, so a call that came with a name needs its index before
// it gets here.
void EncodeRpcRelay(MessageWriter& w, ViewId viewId, std::uint32_t procedureIndex,
                    ActorNumber sender, std::uint32_t serverTimeMs,
                    std::span<const std::uint8_t> args) {
  w.Op(Opcode::RpcEvent).Uint(viewId).Uint(procedureIndex).Uint(sender).Uint(serverTimeMs).Raw(args);
}

// Has the layout of the StateEvent encoder, with the values copied in encoded form instead of
// being packed one by one.
void EncodeStateRelay(MessageWriter& w, ViewId viewId, ActorNumber sender,
                      std::uint32_t serverTimeMs, std::span<const std::uint8_t> values) {
  w.Op(Opcode::StateEvent).Uint(viewId).Uint(sender).Uint(serverTimeMs).Raw(values);
}

}  // namespace net::protocol
