// Everything a client sends is untrusted: each kind of bad input is dropped
// and counted, the server stays up and the other players never notice.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <mutex>

#include "server/RawPeer.h"
#include "services/net/NetTestRig.h"

namespace nettest {
namespace {

namespace proto = net::protocol;
using proto::Opcode;
using proto::RpcTarget;
using server::DropReason;
using ::testing::ElementsAre;
using Bytes = std::vector<std::uint8_t>;

// Puts one ordinary client, the host, beside a raw peer that can send whatever bytes a test
// builds. The host comes first, so it is actor 1 and the master; the raw peer is actor 2. A test
// calls StartRoom, sends its packets, then usually calls SendMarkerAndWait before it reads the
// drop counters and the host's listener. Each test gets a new fixture and with it a new server,
// whose counters start afresh.
class BadInput : public ::testing::Test {
 protected:
  void StartRoom(server::ServerSettings settings = NetTestRig::QuietSettings()) {
    rig = std::make_unique<NetTestRig>(settings);
    // The raw peer is not one of the rig's own peers, so this pump services it; without it the
    // waits below would not see its connection or its events move on.
    rig->AddPump([this] { raw.Service(); });
    host = &rig->PeerInNewRoom();
    hostView = host->client->Instantiate("ZippoloPlayer", {}, {});
    bot = host->client->InstantiateRoomObject("Bot", {}, {});
    ASSERT_TRUE(raw.Connect(rig->Port()));
    ASSERT_TRUE(rig->PumpUntil([&] { return raw.connected; }));
    // The order is fixed: connect, hello, welcome, join. Each step waits for the one before, since
    // a join sent ahead of the hello ends the connection with HandshakeMissing.
    proto::Encode(raw.Writer(), proto::op::Hello{proto::kProtocolVersion, "1.3"});
    raw.SendWriter();
    ASSERT_TRUE(rig->PumpUntil([&] { return raw.Count<proto::ev::Welcome>() == 1; }));
    proto::Encode(raw.Writer(), proto::op::JoinRandomRoom{});
    raw.SendWriter();
    // The two Instantiated events bring the joiner the host's player and the bot, both made before
    // it came. The host must list two players as well, so that both sides have settled before the
    // test goes on.
    ASSERT_TRUE(rig->PumpUntil([&] {
      return raw.Count<proto::ev::Instantiated>() == 2 && host->client->Players().size() == 2;
    }));
    ASSERT_EQ(raw.Last<proto::ev::JoinedRoom>()->actor, 2u);
    // A view id is the owner's actor number times 1000 plus a number from 1 up. 2001 is therefore
    // the first view of actor 2, which is why the actor is asserted just above; the host's player
    // and bot are 1001 and 1002 by the same rule.
    rawView = 2001;
    proto::Encode(raw.Writer(), proto::op::Instantiate{rawView, "ZippoloPlayer", {}, {}, 0, false});
    raw.SendWriter();
    ASSERT_TRUE(rig->PumpUntil([&] { return host->client->FindView(rawView) != nullptr; }));
    // What the host heard up to here belongs to the set-up; ExpectHostSawOnlyMarkers starts
    // reading at this index.
    hostLinesBefore = host->listener.lines.size();
  }

  // A valid call from the raw peer. The reliable channel keeps its order, so
  // once the host has it, everything the raw peer sent before was handled.
  void SendMarkerAndWait() {
    // The host's total of Marker calls must reach this count, so an earlier marker can't satisfy
    // the wait. Index 0 goes with a name written out; calls with another index and an empty name
    // use the number the room gave that name.
    ++markers;
    const std::vector<Value> args = {std::int32_t{markers}};
    proto::EncodeRpc(raw.Writer(), hostView, 0, "Marker", RpcTarget::Others, false, 0, args);
    raw.SendWriter();
    ASSERT_TRUE(rig->PumpUntil([&] { return host->listener.CountRpcs("Marker") == static_cast<std::size_t>(markers); }));
  }

  // The host saw nothing but the markers since the room was set up.
  void ExpectHostSawOnlyMarkers() {
    // 1001 is the host's view, to which the markers are addressed, and 2 is the raw peer's actor
    // number. Any other line noted since the baseline fails here.
    for (std::size_t i = hostLinesBefore; i < host->listener.lines.size(); ++i) {
      EXPECT_THAT(host->listener.lines[i], ::testing::StartsWith("rpc 1001 Marker from 2"));
    }
    EXPECT_TRUE(host->client->IsConnected());
    EXPECT_EQ(host->client->Players().size(), 2u);
  }

  // A running total for the whole server, read afresh at each call, so it can stand inside a
  // PumpUntil condition.
  std::uint64_t Drops(DropReason reason) { return rig->Service().Stats().Drops(reason); }

  std::unique_ptr<NetTestRig> rig;
  RawPeer raw;
  TestPeer* host = nullptr;
  ViewId hostView = 0;
  ViewId bot = 0;
  ViewId rawView = 0;
  std::size_t hostLinesBefore = 0;
  int markers = 0;
};

// Uses a writer of its own and copies the bytes out before that writer goes, so raw.Writer() stays
// as it was and the result can be kept in a table of cases.
Bytes Encoded(const std::function<void(proto::MessageWriter&)>& build) {
  proto::MessageWriter w;
  build(w);
  return {w.Bytes().begin(), w.Bytes().end()};
}

// The reason names the one counter that must rise. State messages travel on a channel of their
// own, so their cases override the default.
struct BadCase {
  const char* what;
  std::function<Bytes()> packet;
  DropReason reason;
  std::uint8_t channel = proto::kReliableChannel;
};

TEST_F(BadInput, EachKindIsDroppedAndCountedWhileTheRoomPlaysOn) {
  StartRoom();
  // The hand-written packets below spell the host's view out in bytes: MessagePack's 0xcd opens a
  // 16-bit unsigned integer, so 0xcd 0x03 0xe9 is 0x03e9 = 1001. The truncated call stops after
  // 0x03, one byte short of the id.
  const ViewId host1001 = 1001;
  const ViewId bot1002 = 1002;
  // A packet may fail several checks, yet exactly one drop may be counted for it. The 5000 bytes
  // of 0x90 are no readable message either, but count as Oversized, so size is judged before
  // content. The cases share one room that is not reset between them, so a new case must leave it
  // unchanged: an instancing that got through would show up in the list of views at the end.
  const std::vector<BadCase> cases = {
      {"oversized", [] { return Bytes(5000, 0x90); }, DropReason::Oversized},
      {"unknown opcode", [] { return Bytes{42}; }, DropReason::UnknownOperation},
      {"event opcode from a client",
       [] { return Encoded([](auto& w) { w.Op(Opcode::PlayerLeft).Uint(1).Bool(false); }); },
       DropReason::UnknownOperation},
      {"never-used MessagePack byte", [] { return Bytes{0xc1}; }, DropReason::Malformed},
      {"opcode that is not an integer", [] { return Bytes{0xa1, 'x'}; }, DropReason::Malformed},
      {"truncated call", [] { return Bytes{9, 0xcd, 0x03}; }, DropReason::Malformed},
      {"string header longer than the packet",
       [] { return Bytes{9, 0xcd, 0x03, 0xe9, 0xd9, 100, 'a', 'b'}; }, DropReason::Malformed},
      {"view id as a string",
       [] { return Encoded([](auto& w) { w.Op(Opcode::Rpc).Str("1001").Uint(0).Uint(1); }); },
       DropReason::Malformed},
      {"trailing bytes after a destroy",
       [] { return Encoded([](auto& w) { w.Op(Opcode::DestroyView).Uint(1001).Uint(5); }); },
       DropReason::Malformed},
      {"target out of range",
       [] { return Encoded([](auto& w) { w.Op(Opcode::Rpc).Uint(1001).Str("Marker").Uint(9); }); },
       DropReason::Malformed},
      {"argument of a type the format lacks (map)",
       [] { return Bytes{9, 0xcd, 0x03, 0xe9, 0xa1, 'X', 1, 0x81, 0x01, 0x02}; },
       DropReason::Malformed},
      {"nested array argument",
       [] { return Bytes{9, 0xcd, 0x03, 0xe9, 0xa1, 'X', 1, 0x91, 0x91, 0x01}; },
       DropReason::Malformed},
      {"NaN float argument",
       [] { return Bytes{9, 0xcd, 0x03, 0xe9, 0xa1, 'X', 1, 0xca, 0x7f, 0xc0, 0x00, 0x00}; },
       DropReason::Malformed},
      {"float64 where float32 is the type",
       [] { return Encoded([](auto& w) { w.Op(Opcode::Rpc).Uint(1001).Str("X").Uint(1).Float64(1.0); }); },
       DropReason::Malformed},
      {"integer beyond int32",
       [] { return Encoded([](auto& w) { w.Op(Opcode::Rpc).Uint(1001).Str("X").Uint(1).Uint(1ull << 33); }); },
       DropReason::Malformed},
      {"vector extension of the wrong size",
       [] { return Bytes{9, 0xcd, 0x03, 0xe9, 0xa1, 'X', 1, 0xd7, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}; },
       DropReason::Malformed},
      {"procedure name with a control character",
       [] { return Encoded([](auto& w) { w.Op(Opcode::Rpc).Uint(1001).Str("Bad\nName").Uint(1); }); },
       DropReason::Malformed},
      {"more than 32 arguments",
       [] {
         return Encoded([](auto& w) {
           w.Op(Opcode::Rpc).Uint(1001).Str("X").Uint(1);
           // 33 arguments, one past the limit. Each is a small integer that would pass alone, so
           // only their number is wrong.
           for (int i = 0; i < 33; ++i) w.Int(i);
         });
       },
       DropReason::Malformed},
      {"call on a view not in the room",
       [] { return Encoded([](auto& w) { proto::EncodeRpc(w, 5001, 0, "X", RpcTarget::All, false, 0, {}); }); },
       DropReason::UnknownView},
      {"destroy of a view not in the room",
       [] { return Encoded([](auto& w) { proto::Encode(w, proto::op::DestroyView{5001}); }); },
       DropReason::UnknownView},
      {"state of a view not in the room",
       [] { return Encoded([](auto& w) { proto::EncodeState(w, 5001, std::vector<Value>{true}); }); },
       DropReason::UnknownView, proto::kStateChannel},
      {"room object from a non-master",
       [] { return Encoded([](auto& w) { proto::Encode(w, proto::op::Instantiate{2002, "Bot", {}, {}, 0, true}); }); },
       DropReason::NoRight},
      {"destroying another player's view",
       [=] { return Encoded([=](auto& w) { proto::Encode(w, proto::op::DestroyView{host1001}); }); },
       DropReason::NoRight},
      {"destroying a room object as a non-master",
       [=] { return Encoded([=](auto& w) { proto::Encode(w, proto::op::DestroyView{bot1002}); }); },
       DropReason::NoRight},
      {"destroying all views of another player",
       [] { return Encoded([](auto& w) { proto::Encode(w, proto::op::DestroyPlayerViews{1}); }); },
       DropReason::NoRight},
      {"writing another player's state stream",
       [=] { return Encoded([=](auto& w) { proto::EncodeState(w, host1001, std::vector<Value>{1.0f}); }); },
       DropReason::NoRight, proto::kStateChannel},
      {"writing a room object's state as a non-master",
       [=] { return Encoded([=](auto& w) { proto::EncodeState(w, bot1002, std::vector<Value>{1.0f}); }); },
       DropReason::NoRight, proto::kStateChannel},
      {"view id in another player's range",
       [] { return Encoded([](auto& w) { proto::Encode(w, proto::op::Instantiate{1005, "X", {}, {}, 0, false}); }); },
       DropReason::InvalidArgument},
      {"view id already in use",
       [] { return Encoded([](auto& w) { proto::Encode(w, proto::op::Instantiate{2001, "X", {}, {}, 0, false}); }); },
       DropReason::InvalidArgument},
      {"view id 2000 (number 0)",
       [] { return Encoded([](auto& w) { proto::Encode(w, proto::op::Instantiate{2000, "X", {}, {}, 0, false}); }); },
       DropReason::InvalidArgument},
      {"call to a player not in the room",
       [] { return Encoded([](auto& w) { proto::EncodeRpc(w, 1001, 0, "X", RpcTarget::Player, false, 9, {}); }); },
       DropReason::InvalidArgument},
      {"procedure index the room never gave",
       [] { return Encoded([](auto& w) { proto::EncodeRpc(w, 1001, 200, {}, RpcTarget::All, false, 0, {}); }); },
       DropReason::InvalidArgument},
      {"master switch to a player not in the room",
       [] { return Encoded([](auto& w) { proto::Encode(w, proto::op::SetMasterClient{77}); }); },
       DropReason::InvalidArgument},
      {"a second handshake",
       [] { return Encoded([](auto& w) { proto::Encode(w, proto::op::Hello{proto::kProtocolVersion, "1.3"}); }); },
       DropReason::WrongState},
      {"joining while in a room",
       [] { return Encoded([](auto& w) { proto::Encode(w, proto::op::JoinRandomRoom{}); }); },
       DropReason::WrongState},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The counters keep growing over the table, so each case is measured against a snapshot taken
    // just before it.
    const server::StatsSnapshot before = rig->Service().Stats();
    const Bytes bytes = c.packet();
    raw.SendBytes(bytes, c.channel, true);
    SendMarkerAndWait();
    const server::StatsSnapshot after = rig->Service().Stats();
    EXPECT_EQ(after.Drops(c.reason), before.Drops(c.reason) + 1);
    // The total rises by one as well, so the packet was not counted under a second reason and the
    // marker was not dropped.
    EXPECT_EQ(after.TotalDrops(), before.TotalDrops() + 1);
  }
  ExpectHostSawOnlyMarkers();
  // A dropped packet does not cost the sender its connection, not even after the whole table.
  EXPECT_FALSE(raw.disconnected);
  EXPECT_EQ(host->client->DroppedEvents(), 0u);
  // The views stayed where they were.
  EXPECT_THAT(host->client->Views(), ::testing::ElementsAre(hostView, bot, rawView));
}

TEST_F(BadInput, AFloodOverTheMessageRateIsCutWithoutTouchingOthers) {
  server::ServerSettings settings = NetTestRig::QuietSettings();
  // The allowance is a burst of 30 that refills at 20 a second, so most of 300 calls sent in one
  // go must be cut.
  settings.maxMessagesPerSecond = 20;
  settings.messageBurst = 30;
  StartRoom(settings);
  const std::vector<Value> args = {1.0f};
  for (int i = 0; i < 300; ++i) {
    proto::EncodeRpc(raw.Writer(), rawView, 0, "Flood", RpcTarget::Others, false, 0, args);
    raw.SendWriter();
  }
  // Each call is either relayed or counted as a drop, so the two must add up to 300. Waiting for
  // the sum shows that none vanished uncounted and that the flood is over before the bounds are
  // checked.
  ASSERT_TRUE(rig->PumpUntil([&] {
    return host->listener.CountRpcs("Flood") + Drops(DropReason::MessageRate) == 300;
  }));
  const std::size_t passed = host->listener.CountRpcs("Flood");
  EXPECT_GE(passed, 20u);  // most of the burst; the set-up used a few
  // The refill during the flood adds to the burst. Passing 100 would take about 30 + 20 * 3.5 s,
  // so the bound leaves room for a slow run and still fails if no limit is applied.
  EXPECT_LE(passed, 100u);
  // The allowance refills at 20 a second: a moment later the peer is heard again.
  const double refilledAt = rig->Service().ServerTimeSeconds() + 0.2;
  // 0.2 s at 20 a second earns about 4 messages, and the marker needs one. Waiting through
  // PumpUntil instead of sleeping keeps the peers serviced meanwhile.
  ASSERT_TRUE(rig->PumpUntil([&] { return rig->Service().ServerTimeSeconds() > refilledAt; }));
  SendMarkerAndWait();
}

TEST_F(BadInput, AFloodOverTheByteRateIsCut) {
  server::ServerSettings settings = NetTestRig::QuietSettings();
  // Each call carries a 900-character string and so takes a little over 900 bytes. Four fit into
  // the burst of 4096, a fifth would need more than 4500, and the refill of 2000 a second pays for
  // about two more each second.
  settings.maxBytesPerSecond = 2000;
  settings.byteBurst = 4096;
  StartRoom(settings);
  const std::vector<Value> args = {std::string(900, 'x')};
  for (int i = 0; i < 40; ++i) {
    proto::EncodeRpc(raw.Writer(), rawView, 0, "Big", RpcTarget::Others, false, 0, args);
    raw.SendWriter();
  }
  // With at least 30 of the 40 calls cut, at most 10 are left for the host, which is the bound
  // below.
  ASSERT_TRUE(rig->PumpUntil([&] { return Drops(DropReason::ByteRate) >= 30; }));
  EXPECT_LE(host->listener.CountRpcs("Big"), 10u);
}

TEST_F(BadInput, TheBufferedStoreStopsAtItsCapAndLateJoinersGetWhatItHolds) {
  server::ServerSettings settings = NetTestRig::QuietSettings();
  // Eight buffered calls meet five places: those numbered 0 to 4 are kept, 5 to 7 are dropped.
  settings.maxBufferedMessages = 5;
  StartRoom(settings);
  for (int i = 0; i < 8; ++i) {
    const std::vector<Value> args = {std::int32_t{i}};
    proto::EncodeRpc(raw.Writer(), rawView, 0, "RPCSwitchGravity", RpcTarget::AllBufferedViaServer,
                     false, 0, args);
    raw.SendWriter();
  }
  // The marker goes to Others without buffering, so it takes no place in the store.
  SendMarkerAndWait();
  EXPECT_EQ(Drops(DropReason::BufferFull), 3u);
  // The host hears five, not eight: a call that can't be stored is not relayed live either, so
  // players present and players who join later get the same calls.
  EXPECT_EQ(host->listener.CountRpcs("RPCSwitchGravity"), 5u);
  TestPeer& late = rig->PeerJoiningRandom();
  ASSERT_TRUE(rig->PumpUntil([&] { return late.listener.CountRpcs("RPCSwitchGravity") == 5; }));
}

TEST_F(BadInput, TheViewLimitHoldsPerRoom) {
  server::ServerSettings settings = NetTestRig::QuietSettings();
  settings.maxViewsPerRoom = 4;  // three made in StartRoom
  StartRoom(settings);
  // 2002 is the fourth view and fits; 2003 would be the fifth.
  for (ViewId id : {2002u, 2003u}) {
    proto::Encode(raw.Writer(), proto::op::Instantiate{id, "Pickup", {}, {}, 0, false});
    raw.SendWriter();
  }
  SendMarkerAndWait();
  EXPECT_EQ(Drops(DropReason::ViewLimit), 1u);
  EXPECT_NE(host->client->FindView(2002), nullptr);
  EXPECT_EQ(host->client->FindView(2003), nullptr);
  // The game hears of its own refused instancing, so that it does not wait
  // for a view nobody else will ever have.
  host->client->Instantiate("Pickup", {}, {});
  // The host's own request would be a fifth view too. Its refusal comes back over the network,
  // hence the wait, and names the reason, how many requests it covers and the operation.
  ASSERT_TRUE(rig->PumpUntil([&] { return !host->listener.refusals.empty(); }));
  EXPECT_EQ(host->listener.refusals[0].reason, DropReason::ViewLimit);
  EXPECT_EQ(host->listener.refusals[0].count, 1u);
  EXPECT_EQ(host->listener.refusals[0].opcode, static_cast<std::uint8_t>(Opcode::Instantiate));
}

TEST_F(BadInput, DropsAreLoggedOncePerClientPerInterval) {
  // The sink goes into the server's settings, and the rig is a fixture member that outlives the
  // test body. The lines and their mutex are therefore shared and captured by value; references to
  // locals would dangle if the server logged while shutting down. The mutex guards the list in
  // case the server logs from another thread.
  auto lines = std::make_shared<std::vector<std::string>>();
  auto mutex = std::make_shared<std::mutex>();
  server::ServerSettings settings = NetTestRig::QuietSettings();
  settings.logLevel = server::LogLevel::Warn;
  // Far longer than the test should run, so a second line can't come from the interval ending, but
  // has to come from the client going.
  settings.dropLogIntervalSeconds = 60.0;
  settings.logSink = [lines, mutex](server::LogLevel, std::string_view line) {
    std::lock_guard lock(*mutex);
    lines->emplace_back(line);
  };
  StartRoom(settings);
  // The first of the ten is logged at once, as malformed 1; the other nine fall within the
  // interval and are only counted.
  for (int i = 0; i < 10; ++i) raw.SendBytes(Bytes{0xc1});
  SendMarkerAndWait();
  // Copies the matching lines under the lock, so the caller can look at them while the sink goes
  // on adding.
  const auto dropLines = [&] {
    std::lock_guard lock(*mutex);
    std::vector<std::string> found;
    for (const std::string& line : *lines) {
      if (line.find("dropped") != std::string::npos) found.push_back(line);
    }
    return found;
  };
  ASSERT_EQ(dropLines().size(), 1u);
  EXPECT_THAT(dropLines()[0], ::testing::HasSubstr("malformed 1"));
  // What was held back is written when the client goes.
  raw.SendBytes(Encoded([](auto& w) { proto::Encode(w, proto::op::LeaveRoom{false}); }));
  ASSERT_TRUE(rig->PumpUntil([&] { return host->client->Players().size() == 1; }));
  raw.Close();
  // Only the host is left as a client now, so the server has noticed the close and the held-back
  // line is due.
  ASSERT_TRUE(rig->PumpUntil([&] { return rig->Service().Stats().clients == 1; }));
  ASSERT_TRUE(rig->PumpUntil([&] { return dropLines().size() == 2; }));
  EXPECT_THAT(dropLines()[1], ::testing::HasSubstr("malformed 9"));
}

TEST_F(BadInput, EveryJoinIsAnsweredEvenWhenItCannotBeRead) {
  StartRoom();
  // Out of the room, so that a good join would be served.
  raw.SendBytes(Encoded([](auto& w) { proto::Encode(w, proto::op::LeaveRoom{false}); }));
  ASSERT_TRUE(rig->PumpUntil([&] { return host->client->Players().size() == 1; }));
  struct JoinCase {
    const char* what;
    Bytes packet;
    proto::JoinOperation operation;
  };
  // The first byte is enough to tell which join was meant: 4 is answered as ByName, 3 as Create
  // and 2 as Random, whatever is wrong with the rest. Each answer can therefore name its
  // operation.
  const std::vector<JoinCase> cases = {
      {"join by an empty name", {4, 0xa0}, proto::JoinOperation::ByName},
      {"join by a name with a control character", {4, 0xa2, 'A', 0x07}, proto::JoinOperation::ByName},
      {"create with a negative capacity", {3, 0xff, 0}, proto::JoinOperation::Create},
      {"create without a time-to-live", {3, 10}, proto::JoinOperation::Create},
      {"join random with a stray field", {2, 0}, proto::JoinOperation::Random},
      {"join with a ticket of the wrong size",
       Encoded([](auto& w) { w.Op(Opcode::JoinWithTicket).Str("ABC234").Bin(Bytes(4, 1)); }),
       proto::JoinOperation::Ticket},
      {"rejoin without a token", Encoded([](auto& w) { w.Op(Opcode::RejoinRoom).Str("ABC234").Uint(2); }),
       proto::JoinOperation::Rejoin},
      {"a join bigger than the server takes", [] {
         // The string header gives a length of 0x1388 = 5000 and 5000 letters follow, so the 5004
         // bytes agree with each other and the drop is counted for size. The answer still says
         // ByName: the operation is told even from a message that is too big.
         Bytes big = {4, 0xda, 0x13, 0x88};
         big.resize(big.size() + 5000, 'A');
         return big;
       }(), proto::JoinOperation::ByName},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The answers pile up in one list, so the reply to this case is the one that takes the count
    // past this value.
    const std::size_t answers = raw.Count<proto::ev::JoinFailed>();
    raw.SendBytes(c.packet);
    ASSERT_TRUE(rig->PumpUntil([&] { return raw.Count<proto::ev::JoinFailed>() == answers + 1; }));
    EXPECT_EQ(raw.Last<proto::ev::JoinFailed>()->operation, c.operation);
    EXPECT_EQ(raw.Last<proto::ev::JoinFailed>()->cause, net::JoinFailCause::InvalidRequest);
  }
  // Joins are answered, not refused.
  EXPECT_EQ(raw.Count<proto::ev::Refused>(), 0u);
  // Eight cases, seven unreadable and one too big: a join that gets an answer is still counted as
  // a drop.
  EXPECT_EQ(Drops(DropReason::Malformed), 7u);
  EXPECT_EQ(Drops(DropReason::Oversized), 1u);
  EXPECT_FALSE(raw.disconnected);
}

// The limit is the size in bytes of the message itself: a message of
// exactly the limit is read, one byte more is cut.
TEST_F(BadInput, TheMessageSizeLimitHoldsToTheByte) {
  server::ServerSettings settings = NetTestRig::QuietSettings();
  settings.maxMessageBytes = 300;
  StartRoom(settings);
  // Both calls go out ahead of the one marker, so by the time it arrives each has been either
  // relayed or cut.
  for (const std::size_t size : {300u, 301u}) raw.SendBytes(CallOfSize(size, rawView));
  SendMarkerAndWait();
  EXPECT_EQ(host->listener.CountRpcs("Sized"), 1u);
  EXPECT_EQ(Drops(DropReason::Oversized), 1u);
}

// Above the format's ceiling ENet would never acknowledge the packet, so the
// sender's channel would stall until it timed out: it is told at once.
TEST_F(BadInput, APacketAboveTheCeilingEndsTheConnectionAtOnce) {
  server::ServerSettings settings = NetTestRig::QuietSettings();
  // The configured limit is raised to the format's ceiling, so that a message of exactly that size
  // is still allowed. The byte rate and burst go up with it, or a packet this big could be cut as
  // ByteRate instead.
  settings.maxMessageBytes = proto::kMaxPacketBytes;
  settings.maxBytesPerSecond = 1e7;
  settings.byteBurst = 1e6;
  StartRoom(settings);
  raw.SendBytes(CallOfSize(proto::kMaxPacketBytes, rawView));
  SendMarkerAndWait();
  EXPECT_EQ(host->listener.CountRpcs("Sized"), 1u);  // the ceiling itself is relayed
  const double sentAt = rig->Service().ServerTimeSeconds();
  raw.SendBytes(CallOfSize(proto::kMaxPacketBytes + 1, rawView));
  // No marker can follow here, as the connection is gone. The disconnect itself is the answer, and
  // its data carries the cause.
  ASSERT_TRUE(rig->PumpUntil([&] { return raw.disconnected; }));
  EXPECT_LT(rig->Service().ServerTimeSeconds() - sentAt, 2.0);  // the client timeout is 10 s
  EXPECT_EQ(raw.disconnectData, static_cast<std::uint32_t>(net::DisconnectCause::MessageTooLarge));
  EXPECT_EQ(Drops(DropReason::Oversized), 1u);
  // The player dropped like any lost connection: its place is kept.
  ASSERT_TRUE(rig->PumpUntil([&] { return host->client->InactivePlayers().size() == 1; }));
}

TEST_F(BadInput, RefusalsAreToldToTheSenderOncePerReasonAndInterval) {
  server::ServerSettings settings = NetTestRig::QuietSettings();
  // The short interval lets the test see the second, summing notice. The low caps need few
  // accepted messages to fill: three views from the set-up plus 2002 make 4, and Marker plus
  // RPCSetPlayerLives make 2 names.
  settings.refusalIntervalSeconds = 0.3;
  settings.maxViewsPerRoom = 4;  // three made in StartRoom
  settings.maxProcedureNames = 2;
  settings.maxBufferedMessages = 1;
  StartRoom(settings);
  // Fill each store to its cap with what is still allowed.
  proto::Encode(raw.Writer(), proto::op::Instantiate{2002, "Pickup", {}, {}, 0, false});
  raw.SendWriter();
  SendMarkerAndWait();  // "Marker" is the first procedure name
  // This one call fills two stores: it brings the second procedure name and takes the single
  // buffered place.
  proto::EncodeRpc(raw.Writer(), rawView, 0, "RPCSetPlayerLives", RpcTarget::AllBuffered, false, 0, {});
  raw.SendWriter();
  SendMarkerAndWait();
  // The accepted pickup and call reached the host too, so the baseline moves past them; otherwise
  // the closing check would fail on them.
  hostLinesBefore = host->listener.lines.size();

  struct RefusalCase {
    const char* what;
    // The second argument is the attempt, 0 to 2. Cases that need a new id or name each time add
    // it in, as with 2010, 2011 and 2012.
    std::function<void(proto::MessageWriter&, int)> build;
    DropReason reason;
    Opcode opcode;
  };
  // Each case needs a reason of its own, because the notices are told apart by reason alone. The
  // buffered call gives its procedure as index 1, which is Marker, since a new name would be past
  // the name cap as well.
  const std::vector<RefusalCase> cases = {
      {"an instancing past the view limit",
       [](auto& w, int i) { proto::Encode(w, proto::op::Instantiate{static_cast<ViewId>(2010 + i), "Pickup", {}, {}, 0, false}); },
       DropReason::ViewLimit, Opcode::Instantiate},
      {"a view id of another player",
       [](auto& w, int i) { proto::Encode(w, proto::op::Instantiate{static_cast<ViewId>(1010 + i), "Pickup", {}, {}, 0, false}); },
       DropReason::InvalidArgument, Opcode::Instantiate},
      {"a new procedure name past the cap",
       [this](auto& w, int i) { proto::EncodeRpc(w, rawView, 0, "New" + std::to_string(i), RpcTarget::Others, false, 0, {}); },
       DropReason::ProcedureLimit, Opcode::Rpc},
      {"a buffered call past the store's cap",
       [this](auto& w, int) { proto::EncodeRpc(w, rawView, 1, {}, RpcTarget::AllBuffered, false, 0, {}); },
       DropReason::BufferFull, Opcode::Rpc},
      {"a state for a view not in the room",
       [](auto& w, int) { proto::EncodeState(w, 5001, std::vector<Value>{true}); },
       DropReason::UnknownView, Opcode::State},
  };
  // Goes through all events the raw peer has received so far and returns count and opcode of the
  // notices for one reason, in order of arrival.
  const auto told = [&](DropReason reason) {
    std::vector<std::pair<std::uint32_t, std::uint8_t>> notices;
    for (const auto& e : raw.events) {
      if (const auto* r = std::get_if<proto::ev::Refused>(&e); r != nullptr && r->reason == reason) {
        notices.emplace_back(r->count, r->opcode);
      }
    }
    return notices;
  };
  // Three attempts of each of the five kinds go out in a row, so that the repeats fall within the
  // interval opened by the first.
  for (const RefusalCase& c : cases) {
    for (int i = 0; i < 3; ++i) {
      c.build(raw.Writer(), i);
      raw.SendWriter();
    }
  }
  SendMarkerAndWait();
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The first of each reason at once, the two after it held back.
    EXPECT_THAT(told(c.reason), ElementsAre(std::make_pair(1u, static_cast<std::uint8_t>(c.opcode))));
  }
  // The raw peer sends nothing more: the second notice comes by itself once the interval has
  // passed.
  ASSERT_TRUE(rig->PumpUntil([&] { return told(DropReason::UnknownView).size() == 2; }));
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(rig->PumpUntil([&] { return told(c.reason).size() == 2; }));
    // 1 in the first notice and 2 in this one account for all three attempts.
    EXPECT_EQ(told(c.reason)[1].first, 2u);
  }
  // Two notices for each of the five reasons make ten, so nothing else was refused on the side.
  EXPECT_EQ(raw.Count<proto::ev::Refused>(), 2 * cases.size());
  ExpectHostSawOnlyMarkers();
}

// Connections that never become players.
class BadHandshake : public ::testing::Test {
 protected:
  // A test changes what it needs here before it builds its rig from these settings.
  server::ServerSettings settings = NetTestRig::QuietSettings();
};

TEST_F(BadHandshake, WrongConnectDataIsTurnedAwayAsProtocolMismatch) {
  NetTestRig rig(settings);
  RawPeer raw;
  rig.AddPump([&] { raw.Service(); });
  // ENet carries a 32-bit number with a connect request and another with a disconnect. The raw
  // peer sends no message here, so the wrong number alone gets it turned away, and the cause comes
  // back the same way.
  ASSERT_TRUE(raw.Connect(rig.Port(), 0x12345678));
  ASSERT_TRUE(rig.PumpUntil([&] { return raw.disconnected; }));
  EXPECT_EQ(raw.disconnectData, static_cast<std::uint32_t>(net::DisconnectCause::ProtocolMismatch));
}

TEST_F(BadHandshake, TheFirstMessageMustBeAValidHello) {
  struct Case {
    const char* what;
    Bytes packet;
    net::DisconnectCause cause;
  };
  // Unreadable bytes and a wrong protocol version both give ProtocolMismatch, while a readable
  // message that is no hello gives HandshakeMissing. The last two cases carry the right protocol
  // version, so only the version string is at fault.
  const std::vector<Case> cases = {
      {"a call before the hello", Encoded([](auto& w) { proto::Encode(w, proto::op::JoinRandomRoom{}); }),
       net::DisconnectCause::HandshakeMissing},
      {"garbage", Bytes{0xc1, 0xc1}, net::DisconnectCause::ProtocolMismatch},
      {"another protocol version",
       Encoded([](auto& w) { proto::Encode(w, proto::op::Hello{99, "1.3"}); }),
       net::DisconnectCause::ProtocolMismatch},
      {"an empty version string", Encoded([](auto& w) { proto::Encode(w, proto::op::Hello{proto::kProtocolVersion, ""}); }),
       net::DisconnectCause::InvalidAppVersion},
      {"a version with control characters",
       Encoded([](auto& w) { proto::Encode(w, proto::op::Hello{proto::kProtocolVersion, "1\t3"}); }),
       net::DisconnectCause::InvalidAppVersion},
  };
  NetTestRig rig(settings);
  // This player stands by in a room; the checks at the end show that five rejected connections
  // left it where it was.
  TestPeer& player = rig.PeerInNewRoom();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a new peer, because the server ends the connection each time. It is serviced
    // inside the conditions and not through AddPump, since a pump registered with the rig would
    // still refer to this peer after the loop's turn had destroyed it.
    RawPeer raw;
    ASSERT_TRUE(raw.Connect(rig.Port()));
    ASSERT_TRUE(rig.PumpUntil([&] {
      raw.Service();
      return raw.connected;
    }));
    raw.SendBytes(c.packet);
    ASSERT_TRUE(rig.PumpUntil([&] {
      raw.Service();
      return raw.disconnected;
    }));
    EXPECT_EQ(raw.disconnectData, static_cast<std::uint32_t>(c.cause));
    EXPECT_EQ(raw.Count<proto::ev::Welcome>(), 0u);
  }
  EXPECT_TRUE(player.client->IsConnected());
  EXPECT_TRUE(player.client->InRoom());
}

TEST_F(BadHandshake, AConnectionThatNeverSaysHelloTimesOut) {
  settings.clientTimeoutSeconds = 0.3;
  NetTestRig rig(settings);
  RawPeer raw;
  rig.AddPump([&] { raw.Service(); });
  ASSERT_TRUE(raw.Connect(rig.Port()));
  // The raw peer stays serviced, so the link itself is alive; what runs out is the 0.3 s given to
  // a client that has not said hello. The cause is the same as for a call sent ahead of the hello.
  ASSERT_TRUE(rig.PumpUntil([&] { return raw.disconnected; }));
  EXPECT_EQ(raw.disconnectData, static_cast<std::uint32_t>(net::DisconnectCause::HandshakeMissing));
}

TEST_F(BadHandshake, AFullServerSaysSo) {
  settings.maxClients = 1;
  NetTestRig rig(settings);
  TestPeer& first = rig.AddPeer();
  // The only place has to be taken before the second peer tries.
  ASSERT_TRUE(rig.Connect(first));
  TestPeer& second = rig.AddPeer();
  // A true result only means that the attempt has begun; the refusal arrives later, through the
  // listener.
  ASSERT_TRUE(second.client->Connect("127.0.0.1", rig.Port(), "1.3"));
  ASSERT_TRUE(rig.PumpUntil([&] { return !second.listener.connectionFailures.empty(); }));
  EXPECT_EQ(second.listener.connectionFailures[0], net::DisconnectCause::ServerFull);
  EXPECT_TRUE(first.client->IsConnected());
}

}  // namespace
}  // namespace nettest
