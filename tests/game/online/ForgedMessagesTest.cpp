// A room member that is not the master client, or sends what no copy of the
// game sends, changes nothing on the devices of the room: each call is
// refused, counted and logged at most once a second per message name.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "game/online/OnlineRig.h"

namespace game {
namespace {

using net::RpcTarget;
using net::Value;

struct Snapshot {
  std::vector<int> lives;
  std::vector<int> scores;
  int seat = 0;
  bool free = true;
  bool dead = false;
  bool hidden = false;
  bool switched = false;
  float scaleY = 1.0f;
};

Snapshot Take(OnlineDevice& device, net::ViewId character) {
  const PlayerMovementOnline* c = device.ByView(character);
  return {device.Match()->livesLeft, device.Match()->playerScores, c->playerID, c->isFree, c->isDead,
          c->IsHidden(), c->gravitySwitched, c->transform().localScale.y};
}

void ExpectSame(const Snapshot& before, const Snapshot& after) {
  EXPECT_EQ(after.lives, before.lives);
  EXPECT_EQ(after.scores, before.scores);
  EXPECT_EQ(after.seat, before.seat);
  EXPECT_EQ(after.free, before.free);
  EXPECT_EQ(after.dead, before.dead);
  EXPECT_EQ(after.hidden, before.hidden);
  EXPECT_EQ(after.switched, before.switched);
  EXPECT_EQ(after.scaleY, before.scaleY);
}

struct ForgedRoom : ::testing::Test {
  void SetUp() override {
    // No catches of their own, so that the characters stay as they are
    // unless a forged call moves them.
    a = &rig.JoinedDevice(true);
    b = &rig.JoinedDevice(true);
    forger = &rig.AddMember();
    rig.Seconds(1.0f);
    aCharacter = a->Own()->View()->viewId;
    bCharacter = b->Own()->View()->viewId;
    bot = a->Bots().front()->View()->viewId;
    match = forger->ViewsOf("scene:DeathManagerOnline").at(0);
  }

  void Send(net::ViewId view, const char* name, RpcTarget target, std::vector<Value> args) {
    ASSERT_TRUE(forger->client.SendRpc(view, name, target, args)) << name;
  }

  OnlineRig rig;
  OnlineDevice* a = nullptr;
  OnlineDevice* b = nullptr;
  RawMember* forger = nullptr;
  net::ViewId aCharacter = 0;
  net::ViewId bCharacter = 0;
  net::ViewId bot = 0;
  net::ViewId match = 0;
};

TEST_F(ForgedRoom, CallsOnlyTheMasterOrTheControllerMaySendChangeNothing) {
  const Snapshot aBefore = Take(*a, aCharacter);
  const Snapshot bBefore = Take(*b, aCharacter);
  const std::int32_t seat = aBefore.seat;
  const net::Vec3 corner{-17.0f, 9.0f, 0.0f};
  const net::Quat upright{0.0f, 0.0f, 0.0f, 1.0f};
  const net::Vec3 flipped{1.0f, -1.0f, 1.0f};

  Send(bot, "RPCKillOtherPlayer", RpcTarget::AllViaServer, {seat, false});
  Send(bot, "RPCKillOtherPlayer", RpcTarget::AllBufferedViaServer, {seat, false});
  Send(match, "RPCSetPlayerLives", RpcTarget::OthersBuffered, {net::IntArray(10, 0)});
  Send(match, "RPCSetPlayerScores", RpcTarget::OthersBuffered, {net::IntArray(10, 99)});
  Send(match, "RPCDecreasePlayerLife", RpcTarget::AllBuffered, {seat});
  Send(aCharacter, "RPCSendPositionUpdate", RpcTarget::Others, {corner, upright, flipped});
  Send(aCharacter, "UpdatePositionRoationScale", RpcTarget::Others, {corner, upright, flipped});
  Send(aCharacter, "RPCSendSpeedUpdate", RpcTarget::Others, {0.0f, true, false, false, true});
  Send(aCharacter, "RPCLetPlayerFree", RpcTarget::All, {});
  Send(aCharacter, "RPCSwitchGravity", RpcTarget::AllBuffered, {});
  Send(aCharacter, "ApplyPlayerID", RpcTarget::AllBuffered, {std::int32_t{7}});
  // Calls every device sends, refused (or, for an interruption, left
  // unused) when what they say did not happen.
  Send(match, "RPCRefreshPlayerLives", RpcTarget::AllBuffered, {seat});
  Send(aCharacter, "RPCKillPlayerTemporarily", RpcTarget::AllBufferedViaServer, {});
  Send(aCharacter, "RPCInterruptPlayer", RpcTarget::All, {});
  // Calls no copy of the game answers, or with arguments that do not fit.
  Send(match, "RPCIncreasePlayerScore", RpcTarget::All, {seat, std::int32_t{100}});
  Send(aCharacter, "ApplyPlayerID", RpcTarget::All, {1.5f});
  Send(aCharacter, "RPCKillOtherPlayer", RpcTarget::AllViaServer, {seat});
  rig.Seconds(1.0f);

  ExpectSame(aBefore, Take(*a, aCharacter));
  ExpectSame(bBefore, Take(*b, aCharacter));
  for (OnlineDevice* device : {a, b}) {
    EXPECT_GT(engine::Distance(device->ByView(aCharacter)->transform().Position(), engine::Vec3{-17.0f, 9.0f, 0.0f}),
              0.5f);
    EXPECT_GE(device->Session().RefusedMessages(), 14u);
    EXPECT_GE(device->Session().RefusedMessages("RPCKillOtherPlayer"), 2u);
    EXPECT_GE(device->ErrorsContaining("from player " + std::to_string(forger->client.LocalActorNumber())), 10u);
  }
  EXPECT_EQ(forger->Count("RPCKillOtherPlayer"), 3u);  // relayed by the service, refused by every device

  // A device that joins now gets the forged calls the room kept. The tables
  // and seats come out as the master client has them; a kept death of a
  // character with lives left hides it for the length of a respawn, as the
  // room's real deaths do for every joiner.
  OnlineDevice& c = rig.JoinedDevice(true);
  rig.Seconds(2.5f);
  EXPECT_EQ(c.Match()->livesLeft, a->Match()->livesLeft);
  EXPECT_EQ(c.Match()->playerScores, a->Match()->playerScores);
  EXPECT_EQ(c.ByView(aCharacter)->playerID, aBefore.seat);
  EXPECT_FALSE(c.ByView(aCharacter)->IsHidden());
  EXPECT_FALSE(c.ByView(aCharacter)->gravitySwitched);
  EXPECT_LT(engine::Distance(c.ByView(aCharacter)->transform().Position(), a->ByView(aCharacter)->transform().Position()),
            2.0f);
}

TEST_F(ForgedRoom, AFloodOfForgedCallsIsCountedWhileItsErrorLinesStayFew) {
  for (int i = 0; i < 50; ++i) Send(bot, "RPCKillOtherPlayer", RpcTarget::AllViaServer, {std::int32_t{0}, false});
  ASSERT_TRUE(rig.StepUntil([&] { return a->Session().RefusedMessages("RPCKillOtherPlayer") >= 50; }, 5.0f));
  EXPECT_LE(a->ErrorsContaining("\"RPCKillOtherPlayer\""), 2u);
  EXPECT_EQ(a->ErrorsContaining("(50 refused so far)") + a->ErrorsContaining("(1 refused so far)"),
            a->ErrorsContaining("\"RPCKillOtherPlayer\""));
}

TEST_F(ForgedRoom, EvenTheMasterClientCannotSendValuesTheTablesAndCharactersCannotHold) {
  // Any player may ask to become master client; values are checked all the same.
  forger->client.SetMasterClient(forger->client.LocalActorNumber());
  ASSERT_TRUE(rig.StepUntil([&] { return a->Session().MasterClient() == forger->client.LocalActorNumber() &&
                                         b->Session().MasterClient() == forger->client.LocalActorNumber(); },
                            2.0f));
  const Snapshot before = Take(*b, bCharacter);
  const net::Quat upright{0.0f, 0.0f, 0.0f, 1.0f};
  const net::Vec3 one{1.0f, 1.0f, 1.0f};
  const float huge = 1.0e9f;

  const std::vector<std::pair<const char*, std::vector<Value>>> onMatch = {
      {"RPCSetPlayerLives", {net::IntArray(9, 3)}},
      {"RPCSetPlayerLives", {net::IntArray(11, 3)}},
      {"RPCSetPlayerScores", {net::IntArray{}}},
      {"RPCDecreasePlayerLife", {std::int32_t{-1}}},
      {"RPCDecreasePlayerLife", {std::int32_t{10}}},
      {"RPCDecreasePlayerLife", {std::numeric_limits<std::int32_t>::min()}},
  };
  for (const auto& [name, args] : onMatch) Send(match, name, RpcTarget::AllBuffered, args);
  const std::vector<std::pair<const char*, std::vector<Value>>> onCharacter = {
      {"RPCSendPositionUpdate", {net::Vec3{huge, 0.0f, 0.0f}, upright, one}},
      {"RPCSendPositionUpdate", {net::Vec3{}, net::Quat{0.0f, 0.0f, 0.0f, 0.0f}, one}},
      {"RPCSendPositionUpdate", {net::Vec3{}, upright, net::Vec3{1.0f, huge, 1.0f}}},
      {"UpdatePositionRoationScale", {net::Vec3{0.0f, -huge, 0.0f}, upright, one}},
      {"RPCSendSpeedUpdate", {huge, false, true, true, false}},
      {"RPCSendSpeedUpdate", {-5.0f, false, true, true, false}},
      {"ApplyPlayerID", {std::int32_t{-1}}},
  };
  for (const auto& [name, args] : onCharacter) Send(bCharacter, name, RpcTarget::Others, args);
  rig.Seconds(1.0f);

  ExpectSame(before, Take(*b, bCharacter));
  EXPECT_LT(std::abs(b->ByView(bCharacter)->transform().Position().x), 30.0f);
  EXPECT_LT(b->ByView(bCharacter)->currentSpeed, 20.0f);
  EXPECT_GE(b->Session().RefusedMessages(), onMatch.size() + onCharacter.size());
}

}  // namespace
}  // namespace game
