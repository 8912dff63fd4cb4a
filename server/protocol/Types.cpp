/*
 * Gives the protocol's cause and reason codes short fixed texts and checks names and values
 * against the ceilings of the format. The ToString overloads return string literals, so the
 * pointers stay valid for the whole run and nobody frees them. The two validators look only at
 * their argument and answer yes or no, without saying which rule was broken.
 */
#include "server/protocol/Types.h"

#include <cmath>

namespace net::protocol {

const char* ToString(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None: return "none";
    case DisconnectCause::ServerShutdown: return "server shutdown";
    case DisconnectCause::Timeout: return "timed out by the server";
    case DisconnectCause::ProtocolMismatch: return "protocol mismatch";
    case DisconnectCause::InvalidAppVersion: return "invalid application version";
    case DisconnectCause::ServerFull: return "server full";
    case DisconnectCause::HandshakeMissing: return "no handshake";
    case DisconnectCause::MessageTooLarge: return "message too large";
    case DisconnectCause::Replaced: return "replaced by a rejoin";
    case DisconnectCause::ClientRequest: return "client request";
    case DisconnectCause::ConnectionLost: return "connection lost";
    case DisconnectCause::ConnectTimeout: return "server did not answer";
    case DisconnectCause::AddressInvalid: return "address invalid";
    case DisconnectCause::InternalError: return "internal error";
  }
  // A number cast to the enum need not match an enumerator: 9 or 99 leaves the switch and ends
  // here. Because there is no default label, a compiler can warn when a new cause has no case.
  return "unknown";
}

const char* ToString(JoinFailCause cause) {
  switch (cause) {
    case JoinFailCause::NoMatchingRoom: return "no matching room";
    case JoinFailCause::RoomNotFound: return "room not found";
    case JoinFailCause::RoomFull: return "room full";
    case JoinFailCause::RoomLimit: return "room limit reached";
    case JoinFailCause::InvalidRequest: return "invalid request";
    case JoinFailCause::AlreadyInRoom: return "already in a room";
    case JoinFailCause::TicketRefused: return "ticket refused";
    case JoinFailCause::RejoinRefused: return "rejoin refused";
    case JoinFailCause::Unavailable: return "unavailable";
  }
  // The causes count from 1, so a zero-initialised cause ends here, as does 10.
  return "unknown";
}

const char* ToString(RefusalReason reason) {
  switch (reason) {
    case RefusalReason::Oversized: return "oversized";
    case RefusalReason::UnknownOperation: return "unknown-operation";
    case RefusalReason::Malformed: return "malformed";
    case RefusalReason::WrongState: return "wrong-state";
    case RefusalReason::UnknownView: return "unknown-view";
    case RefusalReason::NoRight: return "no-right";
    case RefusalReason::InvalidArgument: return "invalid-argument";
    case RefusalReason::MessageRate: return "message-rate";
    case RefusalReason::ByteRate: return "byte-rate";
    case RefusalReason::BufferFull: return "buffer-full";
    case RefusalReason::ViewLimit: return "view-limit";
    case RefusalReason::ProcedureLimit: return "procedure-limit";
  }
  // The reasons run from 0 (Oversized) to 11 (ProcedureLimit); 12 and above give this text.
  return "?";
}

bool IsValidName(std::string_view name) {
  // The length counts bytes: 64 pass, 65 do not.
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  for (const char c : name) {
    // Through unsigned char a UTF-8 byte such as 0xC3 reads as 195 whether plain char is signed or
    // not. One such byte, a tab or a DEL (0x7f) refuses the whole name; a space passes.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e) return false;
  }
  return true;
}

bool IsValidValue(const Value& value) {
  // get_if gives null unless the value holds that very type, so each test falls through to the
  // next. NaN and both infinities are refused.
  if (const auto* f = std::get_if<float>(&value)) return std::isfinite(*f);
  if (const auto* v = std::get_if<Vec3>(&value)) {
    return std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z);
  }
  if (const auto* q = std::get_if<Quat>(&value)) {
    return std::isfinite(q->x) && std::isfinite(q->y) && std::isfinite(q->z) && std::isfinite(q->w);
  }
  // This ceiling counts elements, so 1024 integers (4096 bytes) pass, while the one for strings
  // counts bytes. The content of a string is not looked at.
  if (const auto* a = std::get_if<IntArray>(&value)) return a->size() <= kMaxIntArrayLength;
  if (const auto* s = std::get_if<std::string>(&value)) return s->size() <= kMaxStringValueBytes;
  // Integers and booleans arrive here, and each of their values is legal. An alternative added to
  // Value would pass unchecked until it gets a test above.
  return true;
}

}  // namespace net::protocol
