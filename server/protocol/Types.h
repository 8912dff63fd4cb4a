#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Value types and constants shared by the room service and its clients. The
// wire format built from them is described in docs/protocol.md; a change here
// that alters the bytes on the wire must raise kProtocolVersion.
namespace net::protocol {

// Actor numbers count from 1 in join order and are never reused in a room;
// 0 means "nobody" (and, as a view owner, "the room").
using ActorNumber = std::uint32_t;
inline constexpr ActorNumber kNoActor = 0;

// A view id is creatorActor * kViewIdsPerActor + n with n in 1..999, so a
// client can name a new view at once, without a round trip, and ids of
// different players never clash.
using ViewId = std::uint32_t;
inline constexpr ViewId kViewIdsPerActor = 1000;

inline constexpr ActorNumber CreatorOfView(ViewId viewId) { return viewId / kViewIdsPerActor; }

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  bool operator==(const Vec3&) const = default;
};

struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;
  bool operator==(const Quat&) const = default;
};

// The typed values that procedure arguments and state streams carry. The
// order of the alternatives is the ValueKind order.
using IntArray = std::vector<std::int32_t>;
using Value = std::variant<std::int32_t, float, bool, Vec3, Quat, IntArray, std::string>;

enum class ValueKind : std::uint8_t { Int, Float, Bool, Vec3, Quat, IntArray, String };

inline ValueKind KindOf(const Value& value) { return static_cast<ValueKind>(value.index()); }

// Who receives a remote procedure. "All" targets run on the sender at once;
// "via the server" targets run on the sender only when the service relays the
// message back, so every player sees them in one order.
enum class RpcTarget : std::uint8_t {
  All = 0,
  Others = 1,
  AllBuffered = 2,
  OthersBuffered = 3,
  AllViaServer = 4,
  AllBufferedViaServer = 5,
  Player = 6,
};
inline constexpr std::uint8_t kRpcTargetCount = 7;

inline constexpr bool IsBuffered(RpcTarget target) {
  return target == RpcTarget::AllBuffered || target == RpcTarget::OthersBuffered ||
         target == RpcTarget::AllBufferedViaServer;
}
inline constexpr bool RunsOnSenderAtOnce(RpcTarget target) {
  return target == RpcTarget::All || target == RpcTarget::AllBuffered;
}
inline constexpr bool RelaysToSender(RpcTarget target) {
  return target == RpcTarget::AllViaServer || target == RpcTarget::AllBufferedViaServer;
}

// Why a connection ended or never started. Travels as ENet's disconnect data
// (a 32-bit number) when the server closes a connection.
enum class DisconnectCause : std::uint32_t {
  None = 0,               // on the wire: no cause given (the link was lost)
  ServerShutdown = 1,
  Timeout = 2,            // the server heard nothing for its timeout
  ProtocolMismatch = 3,   // wrong connect magic or protocol version
  InvalidAppVersion = 4,  // the application version string is not acceptable
  ServerFull = 5,
  HandshakeMissing = 6,   // no Hello within the timeout after connecting
  MessageTooLarge = 7,    // a packet above kMaxPacketBytes, which ENet would never acknowledge
  Replaced = 8,           // the player rejoined its room over another connection
  // Only ever reported by the client library, never sent by the server:
  ClientRequest = 100,
  ConnectionLost = 101,   // the link went silent (ENet timed out)
  ConnectTimeout = 102,   // the server never answered the connection attempt
  AddressInvalid = 103,   // the host name did not resolve
  InternalError = 104,    // the client could not create its socket
};

const char* ToString(DisconnectCause cause);

// Which join request a JoinFailed event answers.
enum class JoinOperation : std::uint8_t { Random = 0, Create = 1, ByName = 2, Rejoin = 3, Ticket = 4 };
inline constexpr std::uint8_t kJoinOperationCount = 5;

enum class JoinFailCause : std::uint8_t {
  NoMatchingRoom = 1,  // join random: no open room for this application version
  RoomNotFound = 2,    // join by name: no such room for this application version
  RoomFull = 3,
  RoomLimit = 4,       // create: the server holds as many rooms as it may
  InvalidRequest = 5,  // e.g. a capacity out of range or a malformed name
  AlreadyInRoom = 6,   // or a join of this client is still being answered
  TicketRefused = 7,   // forged, used already, expired, or for another room, node or version
  RejoinRefused = 8,   // no such inactive player in the room, or the wrong token
  Unavailable = 9,     // the room directory or the room's node cannot be reached
};
inline constexpr std::uint8_t kMaxJoinFailCause = 9;

const char* ToString(JoinFailCause cause);

// Why the service refused a client's message. Counted per reason in the
// server's statistics and told to the sender in Refused events.
enum class RefusalReason : std::uint8_t {
  Oversized,         // over the server's max message bytes
  UnknownOperation,  // an opcode the service does not know
  Malformed,         // bad MessagePack, wrong field types, bad names or values
  WrongState,        // before the handshake, outside a room, or a join while in one
  UnknownView,       // a view that is not in the sender's room
  NoRight,           // e.g. a room object from a non-master, another player's state stream
  InvalidArgument,   // e.g. an unknown player, procedure index or view id range
  MessageRate,       // over the client's messages per second
  ByteRate,          // over the client's bytes per second
  BufferFull,        // the room's buffered message store is at its cap
  ViewLimit,         // the room holds as many views as it may
  ProcedureLimit,    // the room has numbered as many procedure names as it may
};
inline constexpr std::size_t kRefusalReasonCount = 12;

const char* ToString(RefusalReason reason);

// Rejoin tokens and redirect tickets: random bytes that only the service
// and the one client hold. Never logged.
inline constexpr std::size_t kTokenBytes = 16;
using Token = std::array<std::uint8_t, kTokenBytes>;

inline constexpr std::uint32_t kProtocolVersion = 2;
// ENet's connect data: "GT" and the protocol version, so a stray client of
// another program is turned away before it sends a byte of ours.
inline constexpr std::uint32_t kConnectMagic = 0x47540000u | kProtocolVersion;

inline constexpr std::uint8_t kReliableChannel = 0;  // operations, events, procedures
inline constexpr std::uint8_t kStateChannel = 1;     // state streams, pings: unreliable
inline constexpr std::uint8_t kChannelCount = 2;

// Hard ceilings of the format; a server may set tighter limits of its own.
inline constexpr std::size_t kMaxNameBytes = 64;         // versions, rooms, procedures, templates
inline constexpr std::size_t kMaxStringValueBytes = 1024;
inline constexpr std::size_t kMaxIntArrayLength = 1024;
inline constexpr std::size_t kMaxValues = 32;            // per procedure call or state
inline constexpr std::size_t kMaxListedPlayers = 4096;
inline constexpr std::size_t kMaxPacketBytes = 65536;   // per request
// An event that relays a request carries a longer header than the request
// did (sender, stamp), so events may pass the ceiling by this much.
inline constexpr std::size_t kMaxRelayGrowthBytes = 32;

// A name is 1 to kMaxNameBytes printable ASCII characters (0x20..0x7e).
bool IsValidName(std::string_view name);

// A value that the format can carry: finite floats, strings and arrays
// within their ceilings.
bool IsValidValue(const Value& value);

}  // namespace net::protocol
