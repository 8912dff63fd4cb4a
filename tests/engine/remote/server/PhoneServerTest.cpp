/*
 * Runs the real phone server on loopback sockets and talks to it as a browser would, with plain
 * requests and with WebSocket peers. The server takes messages in while the test goes on, and the
 * test collects them by calling Poll, as the game's main thread does. Events pile up in one vector
 * in order of arrival, and many checks rely on those positions. What the server refuses makes no
 * event and shows only in its counters, a status or a closed socket, so the tests check those too.
 * Waits have a deadline, so a lost message fails a test instead of hanging it.
 */
#include "engine/remote/server/PhoneServer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "WebSocketPeer.h"
#include "engine/remote/PhoneMessage.h"

namespace engine::remote {
namespace {

// Fixed, so that the cases can spell near misses such as K7QW2MXQ and k7qw2mxp.
constexpr const char* kCode = "K7QW2MXP";
constexpr double kWaitSeconds = 5.0;  // generous: these wait for real sockets

struct Server : ::testing::Test {
  PhoneServer server;
  std::vector<PhoneEvent> events;

  // Overwrites the address, code and host of the given options and adds two files; other options
  // stay as the caller set them. Port 0 lets the system pick a free port, which Port() tells after
  // the start. A failed ASSERT here leaves only this function, but googletest then skips the test
  // body, as SetUp has failed.
  void StartWith(PhoneServer::Options options) {
    options.listen = "127.0.0.1:0";
    options.joinCode = kCode;
    options.urlHost = "127.0.0.1";
    options.files.Add({"index.html", "text/html; charset=utf-8", "<p>the pad</p>"});
    options.files.Add({"pad.js", "text/javascript; charset=utf-8", "// js"});
    std::string error;
    ASSERT_TRUE(server.Start(std::move(options), &error)) << error;
    ASSERT_GT(server.Port(), 0);
  }
  void SetUp() override { StartWith({}); }

  // Polls like the main thread until `count` events have come.
  bool PollUntil(size_t count, double seconds = kWaitSeconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // The count is the total in the vector, not the number of new events: after a hello, two more
    // messages mean waiting for 3.
    while (events.size() < count && std::chrono::steady_clock::now() < until) {
      server.Poll(events);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return events.size() >= count;
  }
  std::string Socket() const { return std::string("/") + kCode + "/ws"; }
  // A peer that has said hello and whose hello has come through.
  uint64_t Join(WebSocketPeer& peer) {
    EXPECT_TRUE(peer.Open(server.Port(), Socket()));
    peer.SendText(R"({"t":"hello"})");
    // Taking the size after the send is no race, since the vector grows only in Poll. The first
    // new event is taken for this peer's hello, so other peers must keep quiet meanwhile. If none
    // comes in time, the result is 0.
    const size_t before = events.size();
    EXPECT_TRUE(PollUntil(before + 1));
    return events.size() > before ? events[before].connection : 0;
  }
};

TEST_F(Server, ServesOnlyThePagesFilesBehindTheJoinCode) {
  struct Case {
    const char* method;
    std::string path;
    int status;
  };
  const std::string c = kCode;
  // The path is judged after its dots are resolved. Going out of the code's folder and back in is
  // fine, but /K7QW2MXP/../../etc/passwd becomes /etc/passwd, which no longer starts with the code
  // and gets the same 403 as a wrong one.
  const Case cases[] = {
      {"GET", "/" + c + "/", 200},
      {"GET", "/" + c + "/index.html", 200},
      {"HEAD", "/" + c + "/pad.js", 200},
      {"GET", "/" + c, 302},
      {"GET", "/" + c + "/secret.txt", 404},
      {"GET", "/" + c + "/../" + c + "/pad.js", 200},  // the same file, however the path is spelt
      {"GET", "/" + c + "/../../etc/passwd", 403},
      {"GET", "/" + c + "/%2e%2e/%2e%2e/etc/passwd", 403},
      {"GET", "/" + c + "/pad.js/../../../etc/passwd", 403},
      {"GET", "/", 403},
      {"GET", "/index.html", 403},
      {"GET", "/K7QW2MXQ/", 403},
      {"GET", "/k7qw2mxp/", 403},
      {"GET", "/" + c + "X/", 403},
      {"POST", "/" + c + "/", 405},
      {"PUT", "/" + c + "/pad.js", 405},
  };
  for (const Case& k : cases) {
    const WebSocketPeer::Reply reply = WebSocketPeer::Request(server.Port(), k.method, k.path);
    EXPECT_EQ(reply.status, k.status) << k.method << " " << k.path;
    // Refusals and redirects must carry the header as well, not just the files.
    EXPECT_NE(reply.headers.find("Cache-Control: no-store"), std::string::npos) << k.path;
  }
  const WebSocketPeer::Reply page = WebSocketPeer::Request(server.Port(), "GET", "/" + c + "/");
  EXPECT_EQ(page.body, "<p>the pad</p>");
  EXPECT_NE(page.headers.find("Content-Type: text/html; charset=utf-8"), std::string::npos);
  // The slash at the end matters: without it a browser resolves relative addresses in the page
  // against the root and loses the code.
  EXPECT_EQ(WebSocketPeer::Request(server.Port(), "GET", "/" + c).headers.find("Location: /" + c + "/") != std::string::npos, true);
  const PhoneLinkStats stats = server.Stats();
  // The eight 403 cases above, the paths that climb out among them; the 404 is counted apart, and
  // the redirect and the 405s in neither.
  EXPECT_EQ(stats.wrongJoinCode, 8u);
  EXPECT_EQ(stats.notFound, 1u);
}

TEST_F(Server, TheJoinAddressCarriesTheCodeAndItsQrCode) {
  const JoinInfo join = server.Join();
  EXPECT_EQ(join.url, "http://127.0.0.1:" + std::to_string(server.Port()) + "/" + kCode + "/");
  // 21 modules a side is the smallest QR code there is.
  EXPECT_GE(join.qrModulesPerSide, 21);
  EXPECT_EQ(join.qrModules.size(), static_cast<size_t>(join.qrModulesPerSide * join.qrModulesPerSide));
  // The finder pattern in the top left corner: a dark ring round a light one.
  EXPECT_EQ(join.qrModules[0], 1);
  // The modules lie row after row, so with 21 a side this is index 22, the second module of the
  // second row.
  EXPECT_EQ(join.qrModules[static_cast<size_t>(join.qrModulesPerSide + 1)], 0);
}

TEST_F(Server, ASocketWithAWrongCodeOrPathIsRefused) {
  WebSocketPeer peer;
  EXPECT_FALSE(peer.Open(server.Port(), "/WRONG234/ws"));
  // The right code with a wrong path counts as a wrong code too, which makes three.
  EXPECT_FALSE(peer.Open(server.Port(), std::string("/") + kCode + "/other"));
  EXPECT_FALSE(peer.Open(server.Port(), "/ws"));
  EXPECT_EQ(server.Stats().wrongJoinCode, 3u);
  EXPECT_TRUE(peer.Open(server.Port(), Socket()));
}

TEST_F(Server, MessagesReachTheMainThreadInOrderAndItsRepliesReachThePhone) {
  WebSocketPeer peer;
  ASSERT_TRUE(peer.Open(server.Port(), Socket()));
  peer.SendText(R"({"t":"press"})");  // before the hello: not counted
  peer.SendText(R"({"t":"hello","token":"00112233445566778899aabbccddeeff"})");
  peer.SendText(R"({"t":"press"})");
  peer.SendText(R"({"t":"ping"})");
  peer.SendText(R"({"t":"hello"})");  // a second hello is refused
  // Five messages were sent, but the early press and the second hello make no events, so three are
  // all that can come. Both show up in badDropped at the end, and neither costs the phone its
  // socket.
  ASSERT_TRUE(PollUntil(3));
  EXPECT_EQ(events[0].kind, PhoneEvent::Kind::Hello);
  EXPECT_EQ(events[0].token, "00112233445566778899aabbccddeeff");
  EXPECT_EQ(events[1].kind, PhoneEvent::Kind::Press);
  EXPECT_EQ(events[2].kind, PhoneEvent::Kind::Ping);
  EXPECT_EQ(events[1].connection, events[0].connection);
  EXPECT_LE(events[0].timeSeconds, events[2].timeSeconds);

  server.Send(events[0].connection, R"({"t":"seat","seat":0})");
  EXPECT_EQ(peer.ReceiveText(kWaitSeconds), R"({"t":"seat","seat":0})");
  server.Close(events[0].connection);
  EXPECT_TRUE(peer.WaitClosed(kWaitSeconds));
  // A close asked for by the game is reported back as an event like any other, so the main thread
  // has one way to learn that a phone is gone.
  ASSERT_TRUE(PollUntil(4));
  EXPECT_EQ(events[3].kind, PhoneEvent::Kind::Closed);
  EXPECT_EQ(events[3].connection, events[0].connection);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_EQ(server.Stats().badDropped, 2u);
}

TEST_F(Server, AFloodFromOnePhoneIsDroppedAndCountedAndThePhoneStays) {
  WebSocketPeer peer;
  Join(peer);
  for (int i = 0; i < 2000; ++i) peer.SendText(R"({"t":"press"})");
  // The next message after a pause passes again.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  peer.SendText(R"({"t":"ping"})");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // PollUntil does not fit here, since nobody knows how many presses pass. The ping was sent last
  // and one socket keeps its order, so once it is here every press has been passed or dropped and
  // the counters are final.
  while ((events.empty() || events.back().kind != PhoneEvent::Kind::Ping) && std::chrono::steady_clock::now() < until) {
    server.Poll(events);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(events.back().kind, PhoneEvent::Kind::Ping) << "the phone is still heard";
  size_t presses = 0;
  for (const PhoneEvent& e : events) presses += e.kind == PhoneEvent::Kind::Press ? 1 : 0;
  const PhoneLinkStats stats = server.Stats();
  // Each press is either heard or counted as dropped; none may vanish unseen.
  EXPECT_EQ(presses + stats.floodDropped, 2000u);
  EXPECT_LT(presses, 200u) << "the burst and what the rate refilled meanwhile, no more";
  EXPECT_GT(stats.floodDropped, 1800u);
}

TEST_F(Server, WhatNoPageWouldSendClosesTheSocket) {
  struct Case {
    const char* what;
    int opcode;
    std::string payload;
    bool final;
  };
  // Each payload is made so that only the frame can be at fault. The binary one holds a valid
  // press, and the long one is a valid press behind 300 spaces, which JSON allows, 313 bytes in
  // all.
  const Case cases[] = {
      {"a binary frame", 0x2, R"({"t":"press"})", true},
      {"a fragment", 0x1, R"({"t":"pre)", false},
      {"a message too long", 0x1, std::string(300, ' ') + R"({"t":"press"})", true},
  };
  uint64_t bad = 0;
  for (const Case& c : cases) {
    // A new peer each round, since the server closes the socket of the one before.
    WebSocketPeer peer;
    Join(peer);
    peer.SendFrame(c.opcode, c.payload, c.final);
    EXPECT_TRUE(peer.WaitClosed(kWaitSeconds)) << c.what;
    // Exactly one more each time: a closed socket must not be counted twice.
    EXPECT_EQ(server.Stats().badDropped, ++bad) << c.what;
  }
  server.Poll(events);
  for (const PhoneEvent& e : events) EXPECT_NE(e.kind, PhoneEvent::Kind::Press);
}

// The process's resident memory, in bytes.
size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  // The file gives sizes in pages, the total first and the resident part second. Both start at 0,
  // so the result is 0 where the file cannot be read.
  size_t pagesTotal = 0, pagesResident = 0;
  statm >> pagesTotal >> pagesResident;
  return pagesResident * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

TEST_F(Server, AFrameAnnouncingAGigabyteClosesItsSocketBeforeItIsHeldAndHoldsNobodyUp) {
  WebSocketPeer phone;
  Join(phone);
  WebSocketPeer liar;
  Join(liar);
  constexpr uint64_t kSentBytes = 16u << 20;
  // Measured after both joins, so that what the connections themselves take is not counted. The
  // peers live in this process too, so their memory is part of both figures.
  const size_t before = ResidentBytes();
  // Announces 2^30 bytes and sends at most 16 MiB of them. A server that gathered the payload
  // before judging its length would grow by far more than the 1 MiB allowed below.
  liar.SendHeaderOnly(uint64_t{1} << 30, kSentBytes);
  EXPECT_TRUE(liar.WaitClosed(kWaitSeconds));
  const size_t after = ResidentBytes();
  EXPECT_LT(after, before + (1u << 20)) << "the game held " << (after - before) << " bytes of the " << kSentBytes << " sent";
  EXPECT_EQ(server.Stats().badDropped, 1u);

  // The phone beside it is heard as before, and the liar's seat is told gone.
  phone.SendText(R"({"t":"press"})");
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  bool pressed = false, liarGone = false;
  while (!(pressed && liarGone) && std::chrono::steady_clock::now() < until) {
    server.Poll(events);
    // Worked out afresh each round from all events so far. The first two events are the hellos in
    // the order of the joins, so events[0] names the phone and events[1] the liar.
    pressed = liarGone = false;
    for (const PhoneEvent& e : events) {
      pressed = pressed || (e.kind == PhoneEvent::Kind::Press && e.connection == events[0].connection);
      liarGone = liarGone || (e.kind == PhoneEvent::Kind::Closed && e.connection == events[1].connection);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(liarGone);
}

TEST_F(Server, AMessageOfTheLongestSizeOrOneThatComesAByteAtATimeStillArrives) {
  WebSocketPeer peer;
  Join(peer);
  const std::string press = R"({"t":"press"})";
  // Padded to exactly the limit. Spaces behind the object are valid JSON, so this is still a
  // press, and a limit that shut out its own value would fail here.
  peer.SendText(press + std::string(kMaxPhoneMessageBytes - press.size(), ' '));
  // Header and payload in single bytes, each on its own.
  std::string frame = {'\x81', static_cast<char>(0x80 | press.size()), 0, 0, 0, 0};
  frame += press;
  for (char byte : frame) {
    ASSERT_TRUE(peer.SendRaw(std::string(1, byte)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(PollUntil(3));
  EXPECT_EQ(events[1].kind, PhoneEvent::Kind::Press);
  EXPECT_EQ(events[2].kind, PhoneEvent::Kind::Press);
  EXPECT_EQ(server.Stats().badDropped, 0u);
  EXPECT_FALSE(peer.WaitClosed(0.2));
}

TEST(PhoneServer, ASocketThatSaysNothingIsClosedAndSocketsAreCapped) {
  // Set up by hand and not with the fixture, which would start its server with the default limits.
  PhoneServer server;
  PhoneServer::Options options;
  options.listen = "127.0.0.1:0";
  options.joinCode = kCode;
  options.maxConnections = 3;
  // Long enough that the four sockets are open before the silent ones are
  // closed, even on a busy machine.
  options.helloSeconds = 1.0;
  std::string error;
  ASSERT_TRUE(server.Start(std::move(options), &error)) << error;
  const std::string path = std::string("/") + kCode + "/ws";
  WebSocketPeer peers[4];
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(peers[i].Open(server.Port(), path)) << i;
  EXPECT_FALSE(peers[3].Open(server.Port(), path)) << "a fourth socket is refused";
  EXPECT_GE(server.Stats().refusedConnections, 1u);
  // Must arrive within the hello time, which is already running for this socket.
  peers[0].SendText(R"({"t":"hello"})");
  // Poll as the main thread does; the silent two are closed after the hello time.
  std::vector<PhoneEvent> events;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((peers[1].IsOpen() || peers[2].IsOpen()) && std::chrono::steady_clock::now() < until) {
    server.Poll(events);
    peers[1].WaitClosed(0.01);
    peers[2].WaitClosed(0.01);
  }
  EXPECT_FALSE(peers[1].IsOpen());
  EXPECT_FALSE(peers[2].IsOpen());
  EXPECT_FALSE(peers[0].WaitClosed(0.5)) << "the phone that said hello stays";
  // Their threads are free again.
  bool reopened = false;
  // A place may come free a little after the peer sees its socket closed, so the open is tried for
  // about two seconds.
  for (int tries = 0; tries < 200 && !reopened; ++tries) {
    reopened = peers[3].Open(server.Port(), path);
    if (!reopened) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(reopened);
}

TEST(PhoneServer, APortInUseIsReportedNotFatal) {
  PhoneServer first;
  PhoneServer::Options options;
  options.listen = "127.0.0.1:0";
  std::string error;
  // The options are copied in, not moved, because the second server starts from the same ones.
  ASSERT_TRUE(first.Start(options, &error));
  PhoneServer second;
  // The first server is still running and holds this port, so the second must fail, name the
  // address in its error and not count as running.
  options.listen = "127.0.0.1:" + std::to_string(first.Port());
  EXPECT_FALSE(second.Start(options, &error));
  EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(first.Port())), std::string::npos) << error;
  EXPECT_FALSE(second.Running());
}

}  // namespace
}  // namespace engine::remote
