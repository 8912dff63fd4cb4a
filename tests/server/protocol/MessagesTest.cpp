/*
 * Checks the MessagePack packets exchanged by game client and server: what survives a round trip,
 * how many bytes a relayed call costs, and which packets the decoders refuse. MessageWriter
 * collects the bytes, either through the Encode functions or field by field, and
 * DecodeClientMessage or DecodeServerEvent turns them into a variant and returns a DecodeStatus.
 * The two directions have separate decoders and opcodes, so a server event is an unknown operation
 * to the client message decoder. Sizes and raw bytes are spelled out because they are part of the
 * format.
 */
#include "server/protocol/Messages.h"

#include "server/RawPeer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace net::protocol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the packet into a vector of its own, so it can be returned after the writer has gone out
// of scope.
Bytes Bytes0(const MessageWriter& w) { return {w.Bytes().begin(), w.Bytes().end()}; }

// Encodes an event and decodes it again. The writer and the zone end with this function, so an
// event tested through it must not refer into either of them.
template <typename M>
ServerEvent RoundTripEvent(const M& message) {
  MessageWriter w;
  Encode(w, message);
  msgpack::zone zone;
  ServerEvent out;
  EXPECT_EQ(DecodeServerEvent(w.Bytes(), zone, out), DecodeStatus::Ok);
  return out;
}

TEST(Messages, EveryEventSurvivesARoundTrip) {
  Token token{};
  // The bytes start at 0xf0 and count up, so a reordered, shifted or zeroed token fails the
  // comparisons below.
  for (std::size_t i = 0; i < token.size(); ++i) token[i] = static_cast<std::uint8_t>(0xf0 + i);
  // std::get throws if the variant holds another event, so these lines check the decoded type as
  // well as the fields.
  const auto joined = std::get<ev::JoinedRoom>(
      RoundTripEvent(ev::JoinedRoom{"ABC234", 3, 1, 10, 60000, token, {1, 3, 4}, {2}}));
  EXPECT_EQ(joined.roomName, "ABC234");
  EXPECT_EQ(joined.actor, 3u);
  EXPECT_EQ(joined.masterClient, 1u);
  EXPECT_EQ(joined.maxPlayers, 10u);
  EXPECT_EQ(joined.playerTtlMs, 60000u);
  EXPECT_EQ(joined.rejoinToken, token);
  EXPECT_THAT(joined.players, ::testing::ElementsAre(1u, 3u, 4u));
  EXPECT_THAT(joined.inactivePlayers, ::testing::ElementsAre(2u));

  const auto redirect = std::get<ev::Redirect>(
      RoundTripEvent(ev::Redirect{JoinOperation::Create, "10.0.0.2:7777", "XYZ789", token}));
  EXPECT_EQ(redirect.operation, JoinOperation::Create);
  EXPECT_EQ(redirect.address, "10.0.0.2:7777");
  EXPECT_EQ(redirect.roomName, "XYZ789");
  EXPECT_EQ(redirect.ticket, token);

  const auto refused = std::get<ev::Refused>(RoundTripEvent(ev::Refused{RefusalReason::ViewLimit, 3, 6}));
  EXPECT_EQ(refused.reason, RefusalReason::ViewLimit);
  EXPECT_EQ(refused.count, 3u);
  EXPECT_EQ(refused.opcode, 6u);
  EXPECT_EQ(std::get<ev::PlayerInactive>(RoundTripEvent(ev::PlayerInactive{4})).actor, 4u);
  EXPECT_EQ(std::get<ev::PlayerRejoined>(RoundTripEvent(ev::PlayerRejoined{4})).actor, 4u);

  const auto failed = std::get<ev::JoinFailed>(RoundTripEvent(ev::JoinFailed{JoinOperation::ByName, JoinFailCause::RoomFull}));
  EXPECT_EQ(failed.operation, JoinOperation::ByName);
  EXPECT_EQ(failed.cause, JoinFailCause::RoomFull);

  const auto inst = std::get<ev::Instantiated>(RoundTripEvent(
      ev::Instantiated{2003, 2, "ZippoloPlayer", {1.0f, 2.0f, -3.0f}, {0.0f, 0.0f, 0.5f, 0.5f}, 4, 123456}));
  EXPECT_EQ(inst.viewId, 2003u);
  EXPECT_EQ(inst.owner, 2u);
  EXPECT_EQ(inst.templateName, "ZippoloPlayer");
  EXPECT_EQ(inst.position, (Vec3{1.0f, 2.0f, -3.0f}));
  // This rotation is not of unit length (0.25 + 0.25 = 0.5), and it comes back unchanged: the
  // decoder does not normalise what it reads.
  EXPECT_EQ(inst.rotation, (Quat{0.0f, 0.0f, 0.5f, 0.5f}));
  EXPECT_EQ(inst.group, 4u);
  EXPECT_EQ(inst.serverTimeMs, 123456u);

  const auto pong = std::get<ev::Pong>(RoundTripEvent(ev::Pong{1.25, 98765.0}));
  EXPECT_EQ(pong.clientTimeSeconds, 1.25);
  EXPECT_EQ(pong.serverTimeSeconds, 98765.0);  // a whole number stays a float64

  const auto left = std::get<ev::PlayerLeft>(RoundTripEvent(ev::PlayerLeft{7, true}));
  EXPECT_EQ(left.actor, 7u);
  EXPECT_TRUE(left.inactive);
}

TEST(Messages, RelayedArgumentsAreTheSendersBytes) {
  const std::vector<Value> args = {Vec3{1, 2, 3}, Quat{}, Vec3{1, -1, 1}};
  MessageWriter request;
  // The procedure goes by its index, 3, with an empty name; the decoded request must show the same
  // split.
  EncodeRpc(request, 1001, 3, {}, RpcTarget::Others, false, 0, args);
  msgpack::zone zone;
  ClientMessage decoded;
  ASSERT_EQ(DecodeClientMessage(request.Bytes(), zone, decoded), DecodeStatus::Ok);
  const auto& rpc = std::get<op::Rpc>(decoded);
  EXPECT_EQ(rpc.viewId, 1001u);
  EXPECT_EQ(rpc.procedureIndex, 3u);
  EXPECT_TRUE(rpc.procedureName.empty());
  EXPECT_EQ(rpc.target, RpcTarget::Others);
  EXPECT_EQ(rpc.argCount, 3u);

  MessageWriter relay;
  // The arguments pass from the request into the relay without becoming Values on the way. They
  // are decoded on the receiving side, where the comparison with args shows that nothing was lost.
  EncodeRpcRelay(relay, rpc.viewId, rpc.procedureIndex, 2, 5000, rpc.args);
  ServerEvent event;
  ASSERT_EQ(DecodeServerEvent(relay.Bytes(), zone, event), DecodeStatus::Ok);
  const auto& e = std::get<ev::RpcEvent>(event);
  EXPECT_EQ(e.args, args);
  EXPECT_EQ(e.sender, 2u);
  EXPECT_EQ(e.serverTimeMs, 5000u);
}

// The header the service adds to a relayed call, in bytes, for the ids the
// game produces: a view of the first ten players, a procedure among the
// first 128 names, any of ten actors, a server clock past 65 seconds.
TEST(Messages, ARelayedCallCostsElevenBytesOfHeader) {
  const std::vector<Value> position = {Vec3{1, 2, 3}, Quat{}, Vec3{1, 1, 1}};
  MessageWriter args;
  args.TypedValues(position);
  MessageWriter relay;
  // The largest values of the stated ranges, traced: opcode 1 byte, view 10999 as a uint16 3,
  // procedure 127 in 1, actor 10 in 1, and the clock as a uint32 5, together 11. A procedure index
  // of 128 would already need a second byte.
  EncodeRpcRelay(relay, 10999, 127, 10, 0xfffffff0u, args.Bytes());
  EXPECT_EQ(relay.Size() - args.Size(), 11u);
  EXPECT_EQ(args.Size(), 15u + 18u + 15u);  // ext 8 + 12, fixext 16 + 16, ext 8 + 12
}

TEST(Messages, FloatsKeepTheirTypeEvenWithWholeValues) {
  MessageWriter w;
  w.Float32(5.0f).Float32(-0.0f).Float64(2.0);
  // Each float32 takes a tag and four bytes, which puts the tags at 0, 5 and 10. Packing 5.0 as
  // the integer 5 would be shorter, but the decoder refuses an integer where a float belongs, as
  // the ping case below shows.
  const Bytes bytes = Bytes0(w);
  ASSERT_EQ(bytes.size(), 5u + 5u + 9u);
  EXPECT_EQ(bytes[0], 0xca);
  EXPECT_EQ(bytes[5], 0xca);
  EXPECT_EQ(bytes[10], 0xcb);
}

// Separates two refusals. UnknownOperation means the opcode was readable but is no client request;
// Malformed means the opcode or a field is missing, left over, of the wrong type or out of range.
TEST(Messages, ClientRequestsDecodeOnlyWhenWhole) {
  struct Case {
    const char* what;
    Bytes packet;
    DecodeStatus expected;
  };
  // Builds a packet with a writer. Calling the writer's field methods directly makes packets that
  // Encode would not produce, such as one with a field left out.
  const auto encoded = [](auto build) {
    MessageWriter w;
    build(w);
    return Bytes0(w);
  };
  // In the raw packets a byte up to 127 is the number itself, 0xff is -1 and 0xcd starts a uint16.
  // So {3, 10, 0xcd, 0xea, 0x60} creates a room for 10 players with a time-to-live of 0xea60 =
  // 60000 ms.
  const std::vector<Case> cases = {
      {"empty packet", {}, DecodeStatus::Malformed},
      {"join random", {2}, DecodeStatus::Ok},
      {"join random with a stray field", {2, 0}, DecodeStatus::Malformed},
      {"opcode zero", {0}, DecodeStatus::UnknownOperation},
      {"server event opcode", {65}, DecodeStatus::UnknownOperation},
      {"opcode as negative int", {0xff}, DecodeStatus::Malformed},
      {"create room", {3, 10, 0xcd, 0xea, 0x60}, DecodeStatus::Ok},
      {"create room without a player time-to-live", {3, 10}, DecodeStatus::Malformed},
      {"create room without capacity", {3}, DecodeStatus::Malformed},
      {"create room with a negative capacity", {3, 0xff, 0}, DecodeStatus::Malformed},
      {"join by an empty name", {4, 0xa0}, DecodeStatus::Malformed},
      {"join with a ticket",
       encoded([](auto& w) { Encode(w, op::JoinWithTicket{"ABC234", Token{}}); }), DecodeStatus::Ok},
      {"join with a ticket of 15 bytes",
       encoded([](auto& w) { w.Op(Opcode::JoinWithTicket).Str("ABC234").Bin(std::vector<std::uint8_t>(15, 1)); }),
       DecodeStatus::Malformed},
      {"join with a ticket as a string",
       encoded([](auto& w) { w.Op(Opcode::JoinWithTicket).Str("ABC234").Str(std::string(16, 'a')); }),
       DecodeStatus::Malformed},
      {"rejoin", encoded([](auto& w) { Encode(w, op::RejoinRoom{"ABC234", 3, Token{}}); }), DecodeStatus::Ok},
      {"rejoin without the actor",
       encoded([](auto& w) { w.Op(Opcode::RejoinRoom).Str("ABC234").Bin(Token{}); }), DecodeStatus::Malformed},
      {"create room, capacity too large for uint32", {3, 0xcf, 1, 0, 0, 0, 0, 0, 0, 0}, DecodeStatus::Malformed},
      {"leave with nil", {5, 0xc0}, DecodeStatus::Malformed},
      {"instantiate",
       encoded([](auto& w) { Encode(w, op::Instantiate{1001, "Bot", {}, {}, 0, true}); }),
       DecodeStatus::Ok},
      {"instantiate with an infinite position",
       encoded([](auto& w) {
         // The encoder accepts the infinite coordinate, so the decoder has to be the one to refuse
         // it.
         Encode(w, op::Instantiate{1001, "Bot", {std::numeric_limits<float>::infinity(), 0, 0}, {}, 0, true});
       }),
       DecodeStatus::Malformed},
      {"instantiate with group 256",
       encoded([](auto& w) {
         // 256 is the first group number that does not fit in one byte; the other fields are in
         // order.
         w.Op(Opcode::Instantiate).Uint(1001).Str("Bot").Vector({}).Rotation({}).Uint(256).Bool(false);
       }),
       DecodeStatus::Malformed},
      {"instantiate with a rotation where the position goes",
       encoded([](auto& w) {
         // A rotation carries four floats under its own extension type, so it must not pass for a
         // vector of three.
         w.Op(Opcode::Instantiate).Uint(1001).Str("Bot").Rotation({}).Rotation({}).Uint(0).Bool(false);
       }),
       DecodeStatus::Malformed},
      {"template name of 65 bytes",
       encoded([](auto& w) { Encode(w, op::Instantiate{1001, std::string(65, 'a'), {}, {}, 0, false}); }),
       DecodeStatus::Malformed},
      {"call by name with all argument types",
       encoded([](auto& w) {
         const std::vector<Value> args = {1, 1.5f, true, Vec3{}, Quat{}, IntArray{1, 2}, std::string("x")};
         EncodeRpc(w, 1001, 0, "RPCSetPlayerScores", RpcTarget::Player, true, 2, args);
       }),
       DecodeStatus::Ok},
      {"call to a player without the player",
       encoded([](auto& w) { w.Op(Opcode::Rpc).Uint(1001).Uint(0).Uint(6); }), DecodeStatus::Malformed},
      {"call with unknown option bits", encoded([](auto& w) { w.Op(Opcode::Rpc).Uint(1001).Uint(0).Uint(0x21); }),
       DecodeStatus::Malformed},
      {"string argument over 1024 bytes",
       encoded([](auto& w) { w.Op(Opcode::Rpc).Uint(1001).Uint(0).Uint(0).Str(std::string(1025, 'x')); }),
       DecodeStatus::Malformed},
      {"int array of 1025 elements",
       encoded([](auto& w) {
         // The 1025 elements really follow the header, so the refusal comes from the length and
         // not from a packet cut short. The raw case after this one is the opposite: its header
         // claims 0xffffffff elements and none follow, so a decoder must not reserve room on the
         // header's word.
         w.Op(Opcode::Rpc).Uint(1001).Uint(0).Uint(0).ArrayHeader(1025);
         for (int i = 0; i < 1025; ++i) w.Int(i);
       }),
       DecodeStatus::Malformed},
      {"array header claiming 4 billion elements",
       {9, 0xcd, 0x03, 0xe9, 0, 0, 0xdd, 0xff, 0xff, 0xff, 0xff}, DecodeStatus::Malformed},
      {"binary argument", {9, 0xcd, 0x03, 0xe9, 0, 0, 0xc4, 1, 0}, DecodeStatus::Malformed},
      {"nil argument", {9, 0xcd, 0x03, 0xe9, 0, 0, 0xc0}, DecodeStatus::Malformed},
      {"quaternion extension with a vector's type code",
       {9, 0xcd, 0x03, 0xe9, 0, 0, 0xd8, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       DecodeStatus::Malformed},
      {"state with three values",
       encoded([](auto& w) {
         // A state may mix types: the plain integer is accepted beside the vector and the
         // rotation.
         const std::vector<Value> values = {Vec3{}, Quat{}, 12};
         EncodeState(w, 1001, values);
       }),
       DecodeStatus::Ok},
      {"ping with an integer time", {12, 5}, DecodeStatus::Malformed},
      {"ping with NaN", {12, 0xcb, 0x7f, 0xf8, 0, 0, 0, 0, 0, 0}, DecodeStatus::Malformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    msgpack::zone zone;
    ClientMessage out;
    EXPECT_EQ(DecodeClientMessage(c.packet, zone, out), c.expected);
  }
}

// A packet of exactly the ceiling is read; one byte more is not.
TEST(Messages, TheSizeCeilingHoldsToTheByte) {
  for (const std::size_t size : {kMaxPacketBytes, kMaxPacketBytes + 1}) {
    SCOPED_TRACE(size);
    const Bytes packet = nettest::CallOfSize(size, 1001);
    // Checked first, because a helper that was one byte off would test the wrong side of the
    // limit.
    ASSERT_EQ(packet.size(), size);
    msgpack::zone zone;
    ClientMessage out;
    EXPECT_EQ(DecodeClientMessage(packet, zone, out),
              size <= kMaxPacketBytes ? DecodeStatus::Ok : DecodeStatus::Malformed);
  }
}

TEST(Messages, EventsFromABrokenServerAreRefusedToo) {
  // Each packet starts with a known server event opcode, so the fault lies in the fields. The
  // redirect, for example, has its address, room name and 16 ticket bytes in full; what rules it
  // out is operation 3, a rejoin.
  const std::vector<Bytes> packets = {
      {65, 0xa0, 1, 1, 10, 1, 1},                      // empty room name
      {65, 0xa1, 'R', 1, 1, 10, 0xcd, 0xff, 0xff},     // 65535 players listed, none present
      {66, 5, 1},                                      // join operation 5
      {66, 0, 0},                                      // cause 0
      {66, 0, 10},                                     // cause 10
      {77, 3, 0xa1, 'A', 0xa1, 'R', 0xc4, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // redirect of a rejoin
      {80, 12, 1, 0},                                  // refusal reason 12
      {74, 0xcd, 0x03, 0xe9, 0, 1, 5, 0xc1},           // call with a never-used byte
      {70, 0, 0xa2, 'A', 0x01},                        // procedure name with a control character
  };
  for (const Bytes& packet : packets) {
    msgpack::zone zone;
    ServerEvent out;
    // Accepts either kind of refusal. The cast prints the opcode as a number, where a bare uint8_t
    // would come out as a character.
    EXPECT_NE(DecodeServerEvent(packet, zone, out), DecodeStatus::Ok) << int(packet[0]);
  }
}

}  // namespace
}  // namespace net::protocol
