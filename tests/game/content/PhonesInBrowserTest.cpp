// Ten real browser pages join a level as phones, each presses and each seat
// flips; a reloaded page gets its seat back; a wrong join code is refused.
// The game runs here with the real web server on loopback; the pages run in
// headless Chromium, driven by tests/phones/phones.mjs.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "BrowserPhones.h"
#include "engine/Runtime.h"
#include "engine/input/SeatRegistry.h"
#include "engine/remote/PhoneSeats.h"
#include "engine/remote/server/PhoneServer.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/content/PhoneJoin.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "game/match/ReadyButton.h"

namespace game::content {
namespace {

constexpr float kFrameSeconds = 0.02f;
constexpr double kAnswerSeconds = 60.0;  // a browser starting on a busy machine

struct PhonesInBrowser : ::testing::Test {
  engine::remote::PhoneServer server;
  engine::Runtime rt;
  BrowserPhones browser;

  void SetUp() override {
    if (auto missing = BrowserPhones::Missing()) GTEST_SKIP() << *missing;
    rt.log().SetEchoToStderr(false);
    rt.random().Seed(3);
    engine::remote::PhoneServer::Options options;
    options.listen = "127.0.0.1:0";
    options.urlHost = "127.0.0.1";
    options.files = PhonePageFiles(rt.log());
    std::string error;
    ASSERT_TRUE(server.Start(std::move(options), &error)) << error;
    rt.phones().Attach(&server, server.Join());
    RegisterLevels(rt);
    rt.LoadSceneNow(LevelSceneName("hall"));
    PlayerCountManager::instance->playerCount = 1;
    PlayerCountManager::instance->minPlayersBotFillCount = 10;
    ASSERT_TRUE(browser.Start(rt.phones().Join().url));
  }

  // Runs the game (a frame, then a breath for the browser) until the
  // driver answers.
  nlohmann::json Ask(const std::string& command) {
    browser.Send(command);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(kAnswerSeconds);
    while (std::chrono::steady_clock::now() < until) {
      if (auto line = browser.TryReadLine()) return nlohmann::json::parse(*line, nullptr, false);
      Frame();
    }
    return {{"error", "no answer to " + command}};
  }
  void Frame() {
    rt.Step(kFrameSeconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  PlayerMovement* CharacterOf(int seat) {
    for (PlayerMovement* c : rt.FindAll<PlayerMovement>()) {
      if (c->playerID == seat && !c->isDead) return c;
    }
    return nullptr;
  }
};

TEST_F(PhonesInBrowser, TenPagesJoinAtOnceAndEverySeatFlipsReloadsKeepSeatsAndAWrongCodeIsRefused) {
  const nlohmann::json opened = Ask("open 10");
  ASSERT_TRUE(opened.contains("seats")) << opened.dump();
  std::set<std::string> labels;
  for (const auto& seat : opened["seats"]) labels.insert(seat.get<std::string>());
  EXPECT_EQ(labels, (std::set<std::string>{"P1", "P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "P10"}));
  EXPECT_EQ(PlayerCountManager::instance->playerCount, 10);
  for (int seat = 0; seat < engine::SeatRegistry::kSeatCount; ++seat) {
    ASSERT_TRUE(rt.seats().DeviceOfSeat(seat).has_value()) << seat;
    EXPECT_EQ(rt.seats().DeviceOfSeat(seat)->kind, engine::DeviceKind::Remote);
  }

  // The level sets itself up again with ten people.
  ASSERT_TRUE(RunUntil(
      [&] {
        if (!InitialSpawnFinished(rt)) return false;
        for (int seat = 0; seat < 10; ++seat) {
          const PlayerMovement* c = CharacterOf(seat);
          if (!c || c->isBot) return false;
        }
        return true;
      },
      30.0));
  rt.FindFirst<ReadyButton>()->SetReady();

  // Every page presses; a seat flips when its character can (not in the
  // air, not being caught), so pages whose seat has not flipped yet press again.
  std::array<bool, 10> flipped{};
  std::array<uint64_t, 10> pressesBefore{};
  for (int seat = 0; seat < 10; ++seat) pressesBefore[static_cast<size_t>(seat)] = rt.seats().DeliveredCount(seat);
  auto seatOfPage = [&](size_t page) { return std::stoi(opened["seats"][page].get<std::string>().substr(1)) - 1; };
  for (int round = 0; round < 40; ++round) {
    std::string command = "press";
    for (size_t page = 0; page < 10; ++page) {
      if (!flipped[static_cast<size_t>(seatOfPage(page))]) command += " " + std::to_string(page);
    }
    if (command == "press") break;
    std::array<bool, 10> before{};
    std::array<const PlayerMovement*, 10> who{};
    for (int seat = 0; seat < 10; ++seat) {
      const PlayerMovement* c = CharacterOf(seat);
      who[static_cast<size_t>(seat)] = c;
      before[static_cast<size_t>(seat)] = c && c->gravitySwitched;
    }
    const nlohmann::json pressed = Ask(command);
    ASSERT_TRUE(pressed.contains("pressed")) << pressed.dump();
    for (int i = 0; i < 10; ++i) Frame();
    for (int seat = 0; seat < 10; ++seat) {
      const PlayerMovement* c = CharacterOf(seat);
      // The same character, free, now running the other way up.
      if (c && c == who[static_cast<size_t>(seat)] && c->isFree && c->gravitySwitched != before[static_cast<size_t>(seat)]) {
        flipped[static_cast<size_t>(seat)] = true;
      }
    }
  }
  for (int seat = 0; seat < 10; ++seat) {
    EXPECT_TRUE(flipped[static_cast<size_t>(seat)]) << "seat P" << seat + 1 << " never flipped";
    EXPECT_GT(rt.seats().DeliveredCount(seat), pressesBefore[static_cast<size_t>(seat)]) << seat;
  }

  // A page that reloads gets its seat back, with the same device.
  const std::string thirdSeat = opened["seats"][3].get<std::string>();
  const int seat = std::stoi(thirdSeat.substr(1)) - 1;
  const engine::DeviceId device = *rt.seats().DeviceOfSeat(seat);
  const nlohmann::json reloaded = Ask("reload 3");
  EXPECT_EQ(reloaded.value("seat", ""), thirdSeat) << reloaded.dump();
  EXPECT_EQ(rt.seats().DeviceOfSeat(seat), device);
  EXPECT_EQ(rt.phones().PhoneCount(), 10);

  // A wrong join code gets neither the page nor a socket.
  const uint64_t wrongBefore = server.Stats().wrongJoinCode;
  const nlohmann::json wrong = Ask("wrong");
  EXPECT_EQ(wrong.value("status", 0), 403) << wrong.dump();
  EXPECT_FALSE(wrong.value("socketOpened", true));
  EXPECT_NE(wrong.value("text", "").find("not the game's join code"), std::string::npos);
  EXPECT_GE(server.Stats().wrongJoinCode, wrongBefore + 2);
  EXPECT_EQ(rt.phones().PhoneCount(), 10);
  browser.Stop();
}

}  // namespace
}  // namespace game::content
