// How soon a phone's tap flips its character, and what ten phones pressing
// as fast as they can cost the game's frames.
//
//   build/bench/remote/phone_bench                 # both parts
//   build/bench/remote/phone_bench --presses 1000 --flood-seconds 10
//
// The game runs here as it does on screen, on the real clock at 60 frames a
// second (without drawing), with the phones' web server on loopback.
//
// Latency: ten headless Chromium pages (tests/phones/phones.mjs) join, the
// match starts, and each page is tapped whenever its character can flip.
// From the page's own clock at its pointerdown to the game's, it measures
// the time to the flip (SwitchGravity, as the seat's press is delivered at
// the start of a frame) and to the first physics step that runs with it.
//
// Flood: ten phones of the benchmark's own (plain sockets) join a fresh
// game; the frame time is measured while they only ping, then while every
// one sends presses as fast as its socket takes them.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "BrowserPhones.h"
#include "WebSocketPeer.h"
#include "bench/FlipTiming.h"
#include "engine/Runtime.h"
#include "engine/input/SeatRegistry.h"
#include "engine/remote/PhoneSeats.h"
#include "engine/remote/server/PhoneServer.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/content/PhoneJoin.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "game/match/ReadyButton.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kSeats = 10;

double EpochMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The phones' server stamps what arrives on the steady clock; the page's
// taps are on the epoch. The two are a fixed distance apart for the run.
double SteadyToEpochMs(double steadySeconds) {
  static const double offsetMs =
      EpochMs() - std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
  return steadySeconds * 1000.0 + offsetMs;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

using bench::CanFlip;
using bench::CharacterOfSeat;
using bench::StepClock;

// A game on the real clock with the phones' server on loopback, in the hall
// with ten seats and a match long enough to outlast the run.
struct Game {
  engine::remote::PhoneServer server;
  engine::Runtime rt;

  bool Open() {
    rt.log().SetEchoToStderr(false);
    rt.random().Seed(9);
    engine::remote::PhoneServer::Options options;
    options.listen = "127.0.0.1:0";
    options.urlHost = "127.0.0.1";
    options.files = game::content::PhonePageFiles(rt.log());
    std::string error;
    if (!server.Start(std::move(options), &error)) {
      std::fprintf(stderr, "phone_bench: %s\n", error.c_str());
      return false;
    }
    rt.phones().Attach(&server, server.Join());
    game::content::RegisterLevels(rt);
    rt.LoadSceneNow(game::content::LevelSceneName("hall"));
    auto* settings = game::PlayerCountManager::instance.get();
    settings->playerCount = 1;
    settings->minPlayersBotFillCount = kSeats;
    settings->timeForGame = 36000.0f;
    return true;
  }
  // One frame as the game runs it, held to 60 a second from the start of
  // one to the start of the next, as apps/gravitag does, so what the
  // benchmark does between frames does not stretch them; returns its cost
  // in ms.
  double Frame() {
    std::this_thread::sleep_until(nextFrame);
    const auto start = Clock::now();
    nextFrame = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrameSeconds * 0.98));
    rt.StepFromClock();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  Clock::time_point nextFrame = Clock::now();
  // Runs frames until every seat is a person's and the match is released.
  bool StartMatch(double seconds, const std::function<void()>& between = {}) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
      if (between) between();
      Frame();
      if (!game::content::InitialSpawnFinished(rt)) continue;
      bool people = true;
      for (int seat = 0; seat < kSeats; ++seat) {
        const game::PlayerMovement* c = CharacterOfSeat(rt, seat);
        people = people && c && !c->isBot;
      }
      if (!people) continue;
      if (auto* ready = rt.FindFirst<game::ReadyButton>()) ready->SetReady();
      for (int i = 0; i < 30; ++i) Frame();
      return true;
    }
    return false;
  }
};

// Sends the driver's tap commands on a thread of its own, each at a time of
// its own within the next frame: sent from the frame loop itself, every tap
// would reach the game at the same point of the frame and the wait for the
// next frame would not be a player's.
class TapSender {
 public:
  explicit TapSender(game::content::BrowserPhones& browser) : browser_(browser), thread_([this] { Run(); }) {}
  ~TapSender() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_one();
    thread_.join();
  }
  void SendAt(Clock::time_point at, std::string command) {
    {
      std::lock_guard lock(mutex_);
      due_.push_back({at, std::move(command)});
    }
    ready_.notify_one();
  }

 private:
  struct Due {
    Clock::time_point at;
    std::string command;
  };
  void Run() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      if (due_.empty()) {
        ready_.wait(lock);
        continue;
      }
      const Clock::time_point at = due_.front().at;
      if (Clock::now() < at) {
        ready_.wait_until(lock, at);
        continue;
      }
      const std::string command = std::move(due_.front().command);
      due_.pop_front();
      lock.unlock();
      browser_.Send(command);
      lock.lock();
    }
  }
  game::content::BrowserPhones& browser_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<Due> due_;
  bool stopping_ = false;
  std::thread thread_;  // last: starts once the rest is set up
};

int Latency(int presses) {
  if (auto missing = game::content::BrowserPhones::Missing()) {
    std::fprintf(stderr, "phone_bench: the latency part needs the browser: %s\n", missing->c_str());
    return 1;
  }
  Game game;
  if (!game.Open()) return 1;
  game::content::BrowserPhones browser;
  if (!browser.Start(game.rt.phones().Join().url)) return 1;

  std::deque<std::string> answers;
  auto pump = [&] {
    while (auto line = browser.TryReadLine()) answers.push_back(*line);
  };
  browser.Send("open 10");
  std::vector<int> seatOfPage;
  const auto openUntil = Clock::now() + std::chrono::seconds(90);
  while (answers.empty() && Clock::now() < openUntil) {
    game.Frame();
    pump();
  }
  if (answers.empty()) return std::fprintf(stderr, "phone_bench: the pages did not join\n"), 1;
  const nlohmann::json opened = nlohmann::json::parse(answers.front(), nullptr, false);
  answers.pop_front();
  if (!opened.contains("seats")) return std::fprintf(stderr, "phone_bench: %s\n", opened.dump().c_str()), 1;
  for (const auto& s : opened["seats"]) seatOfPage.push_back(std::stoi(s.get<std::string>().substr(1)) - 1);
  if (!game.StartMatch(60.0, pump)) return std::fprintf(stderr, "phone_bench: the match did not start\n"), 1;

  // Each seat: idle, then tapped (waiting for the page's time and the flip).
  struct Seat {
    bool tapped = false;
    double readyAtMs = 0.0;   // not before this, so taps fall anywhere in a frame
    double tapMs = -1.0;      // the page's clock
    double arrivedMs = -1.0;  // when the game's server had the message
    double flipMs = -1.0;     // the game's clock at the flip
    double stepMs = -1.0;     // at the first physics step after it
    bool refused = false;
    bool before = false;
    const game::PlayerMovement* who = nullptr;
  };
  std::vector<Seat> seats(kSeats);
  std::deque<int> tapOrder;  // pages whose answers are due, in order
  std::vector<double> toFlip, toStep, toArrival, arrivalToFlip;
  int refused = 0;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> pause(0.0, 250.0);
  std::uniform_real_distribution<double> withinFrame(0.0, kFrameSeconds);
  std::vector<double> frameGapsMs;
  auto sender = std::make_unique<TapSender>(browser);

  engine::Runtime& rt = game.rt;
  rt.seats().onSeatPressed.Subscribe([&](const engine::SeatPress& press) {
    // Heard after the seat's control has called SwitchGravity.
    Seat& s = seats[static_cast<size_t>(press.seat)];
    if (!s.tapped || s.flipMs >= 0.0 || s.refused) return;
    const game::PlayerMovement* c = CharacterOfSeat(rt, press.seat);
    if (c && c == s.who && c->gravitySwitched != s.before) {
      s.flipMs = EpochMs();
      s.arrivedMs = SteadyToEpochMs(press.timeSeconds);
    } else {
      s.refused = true;
    }
  });
  {
    engine::Runtime::CreationBatch batch(rt);
    auto& clock = rt.CreateEntity("StepClock").AddComponent<StepClock>();
    clock.onStep = [&] {
      const double now = EpochMs();
      for (Seat& s : seats) {
        if (s.flipMs >= 0.0 && s.stepMs < 0.0) s.stepMs = now;
      }
    };
  }

  const auto until = Clock::now() + std::chrono::seconds(900);
  Clock::time_point lastFrame = Clock::now();
  while (static_cast<int>(toFlip.size()) < presses && Clock::now() < until) {
    const Clock::time_point frameStart = Clock::now();
    frameGapsMs.push_back(std::chrono::duration<double, std::milli>(frameStart - lastFrame).count());
    lastFrame = frameStart;
    game.Frame();
    pump();
    while (!answers.empty() && !tapOrder.empty()) {
      const nlohmann::json a = nlohmann::json::parse(answers.front(), nullptr, false);
      answers.pop_front();
      seats[static_cast<size_t>(seatOfPage[static_cast<size_t>(tapOrder.front())])].tapMs = a.value("tapMs", -1.0);
      tapOrder.pop_front();
    }
    const double now = EpochMs();
    for (size_t page = 0; page < seatOfPage.size(); ++page) {
      Seat& s = seats[static_cast<size_t>(seatOfPage[page])];
      if (s.tapped) {
        const bool known = s.tapMs >= 0.0 && (s.refused || s.stepMs >= 0.0);
        if (!known && now - s.readyAtMs < 5000.0) continue;
        if (s.refused || !known) {
          ++refused;
        } else {
          toFlip.push_back(s.flipMs - s.tapMs);
          toStep.push_back(s.stepMs - s.tapMs);
          toArrival.push_back(s.arrivedMs - s.tapMs);
          arrivalToFlip.push_back(s.flipMs - s.arrivedMs);
        }
        s = Seat{};
        s.readyAtMs = now + pause(random);
        continue;
      }
      const game::PlayerMovement* c = CharacterOfSeat(rt, seatOfPage[page]);
      if (now < s.readyAtMs || !CanFlip(c) || !tapOrder.empty()) continue;
      s.tapped = true;
      s.who = c;
      s.before = c->gravitySwitched;
      s.readyAtMs = now;
      tapOrder.push_back(static_cast<int>(page));
      sender->SendAt(Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(withinFrame(random))),
                     "tap " + std::to_string(page));
    }
  }
  sender.reset();
  browser.Stop();
  std::printf("tap to flip over %zu presses from ten Chromium pages (%d refused by the character or lost):\n", toFlip.size(), refused);
  std::printf("  to SwitchGravity:             p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", Percentile(toFlip, 0.5), Percentile(toFlip, 0.99),
              Percentile(toFlip, 1.0));
  std::printf("  to the physics step with it:  p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", Percentile(toStep, 0.5), Percentile(toStep, 0.99),
              Percentile(toStep, 1.0));
  std::printf("  frame starts %zu, apart p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", frameGapsMs.size(), Percentile(frameGapsMs, 0.5),
              Percentile(frameGapsMs, 0.99), Percentile(frameGapsMs, 1.0));
  std::printf("  of which tap to the game's server (browser, socket, server thread): p50 %.2f ms, p99 %.2f ms\n",
              Percentile(toArrival, 0.5), Percentile(toArrival, 0.99));
  std::printf("  and the server to SwitchGravity (waiting for the frame):        p50 %.2f ms, p99 %.2f ms\n",
              Percentile(arrivalToFlip, 0.5), Percentile(arrivalToFlip, 0.99));
  return static_cast<int>(toFlip.size()) >= presses ? 0 : 1;
}

int Flood(double seconds) {
  Game game;
  if (!game.Open()) return 1;
  const std::string path = "/" + game.server.JoinCode() + "/ws";
  std::vector<std::unique_ptr<engine::remote::WebSocketPeer>> peers;
  for (int i = 0; i < kSeats; ++i) {
    peers.push_back(std::make_unique<engine::remote::WebSocketPeer>());
    if (!peers.back()->Open(game.server.Port(), path)) return std::fprintf(stderr, "phone_bench: a phone could not connect\n"), 1;
    peers.back()->SendText(R"({"t":"hello"})");
  }
  std::atomic<int> mode{0};  // 0 ping once a second, 1 press as fast as possible, 2 stop
  std::atomic<uint64_t> sent{0};
  std::vector<std::thread> phones;
  for (auto& peer : peers) {
    phones.emplace_back([&, p = peer.get()] {
      auto lastPing = Clock::now();
      while (mode != 2) {
        if (mode == 1) {
          if (p->SendText(R"({"t":"press"})")) ++sent;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (Clock::now() - lastPing > std::chrono::seconds(1)) {
          p->SendText(R"({"t":"ping"})");
          p->ReceiveText(0.0);  // keep reading what the game says
          lastPing = Clock::now();
        }
      }
    });
  }
  bool started = game.StartMatch(60.0);
  auto measure = [&](double forSeconds) {
    std::vector<double> ms;
    const auto until = Clock::now() + std::chrono::duration<double>(forSeconds);
    while (Clock::now() < until) ms.push_back(game.Frame());
    return ms;
  };
  std::vector<double> calm, flood;
  uint64_t delivered = 0;
  engine::remote::PhoneLinkStats stats;
  if (started) {
    calm = measure(seconds);
    uint64_t before = 0;
    for (int seat = 0; seat < kSeats; ++seat) before += game.rt.seats().DeliveredCount(seat);
    mode = 1;
    flood = measure(seconds);
    for (int seat = 0; seat < kSeats; ++seat) delivered += game.rt.seats().DeliveredCount(seat);
    delivered -= before;
    stats = game.server.Stats();
  }
  mode = 2;
  for (auto& t : phones) t.join();
  if (!started) return std::fprintf(stderr, "phone_bench: the flood's match did not start\n"), 1;
  std::printf("frame time (update, no drawing) with ten phones, %.0f s each:\n", seconds);
  std::printf("  pinging only:          %zu frames, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", calm.size(), Percentile(calm, 0.5),
              Percentile(calm, 0.99), Percentile(calm, 1.0));
  std::printf("  pressing flat out:     %zu frames, p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", flood.size(), Percentile(flood, 0.5),
              Percentile(flood, 0.99), Percentile(flood, 1.0));
  std::printf("  presses sent %llu (%.0f a second), delivered to seats %llu, dropped over the rate %llu, dropped for the queue %llu\n",
              static_cast<unsigned long long>(sent.load()), static_cast<double>(sent.load()) / seconds,
              static_cast<unsigned long long>(delivered), static_cast<unsigned long long>(stats.floodDropped),
              static_cast<unsigned long long>(stats.queueDropped));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int presses = 1000;
  double floodSeconds = 10.0;
  bool noBrowser = false;
  bool noFlood = false;
  CLI::App app{"Tap-to-flip latency of phones and the frame time under a flood of presses"};
  app.add_option("--presses", presses, "Taps to time")->check(CLI::Range(1, 100000));
  app.add_option("--flood-seconds", floodSeconds, "Seconds of frames to time, calm and flooded")->check(CLI::Range(1.0, 600.0));
  app.add_flag("--no-browser", noBrowser, "Leave out the latency part (it needs node and Chromium)");
  app.add_flag("--no-flood", noFlood, "Leave out the flood part");
  CLI11_PARSE(app, argc, argv);
  int result = 0;
  if (!noBrowser) result |= Latency(presses);
  if (!noFlood) result |= Flood(floodSeconds);
  return result;
}
