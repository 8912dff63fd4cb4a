// The cost of a frame of the game on screen, and how soon a key press flips
// its character.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/bench/render/frame_bench
//
// It opens a 1280x720 window with SDL's software renderer, starts the hall
// with ten seats (four human seats pressed through the seat registry, six
// bots), so catches, paint bursts, popups and the kill feed come and go,
// and steps the game with 1/60 s frames. Per frame it times the update and
// the drawing (everything up to the present, vsync off) and, apart, the
// present itself (the copy to the display). Then it presses seat 1's key
// between frames, many times, and counts the physics steps and the frames
// from the press to the step that moves the character the other way. Last,
// the game runs on the real clock as its window does (frames held to 60 a
// second, each drawn and presented) while other threads press the human
// seats' keys through SDL's event queue at any moment of a frame, and the
// time from a key going down to the flip and to the physics step with it is
// measured. With --ad-card the house ad's full-screen card (a rewarded
// video that never runs out) is up over the match for the timed frames, as
// when a player watches one.
// On a busy machine the wall-clock figures include other programs' turns;
// the processor time of the game's thread is given beside them.
//
// `--stains N` first paints N stains over the arena's surfaces, as a long
// match leaves them, to compare the frame with them against one without.
// Under callgrind only the timed frames' update and drawing are counted,
// which gives a figure that other programs on the machine cannot change:
//
//   xvfb-run -a -s "-screen 0 1280x720x24" valgrind --tool=callgrind
//     --collect-atstart=no build/bench/render/frame_bench --frames 300 --presses 1
//     --clock-presses 0
//
// (one command line).
#include <CLI/CLI.hpp>
#include <SDL.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/FlipTiming.h"
#include "engine/Runtime.h"
#include "engine/input/Input.h"
#include "engine/input/SeatRegistry.h"
#include "engine/render/sdl/SdlPlatform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsScene.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/sdl/SdlRenderBackend.h"
#include "game/content/Autoplay.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/content/Layers.h"
#include "game/match/ArenaInfo.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "services/ads/HouseAds.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrameSeconds = 1.0f / 60.0f;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// The processor time this thread has used, in milliseconds: on a busy
// machine the wall time of a frame also counts the time other programs had
// the processor; this counts only the frame's own work.
double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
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

// Paints `count` stains where rays from points of the arena meet its solid
// parts, each a child of the part it lies on, as a paint bubble leaves it.
int PaintStains(engine::Runtime& rt, int count) {
  const game::ArenaInfo* arena = rt.FindFirst<game::ArenaInfo>();
  if (!arena || count <= 0) return 0;
  const std::vector<engine::Color> colors = game::content::SeatColors();
  engine::Random& random = rt.random();
  int painted = 0;
  for (int tries = 0; painted < count && tries < count * 20; ++tries) {
    const engine::Vec2 from{random.Range(arena->boundsMin.x, arena->boundsMax.x), random.Range(arena->boundsMin.y, arena->boundsMax.y)};
    const float angle = random.Range(0.0f, 6.2831853f);
    const auto hit = rt.physics().Raycast(from, {std::cos(angle), std::sin(angle)}, 40.0f, game::kGroundMask);
    if (!hit || !hit->collider || hit->collider->entity().tag != "Arena") continue;
    engine::Entity* stain = rt.Instantiate(game::content::kStainTemplate, engine::Vec3{hit->point}, 0.0f);
    if (!stain) break;
    if (auto* sprite = stain->GetComponentInChildren<engine::SpriteRenderer>()) {
      sprite->color = colors[static_cast<size_t>(painted) % colors.size()];
    }
    stain->SetParent(&hit->collider->entity(), true);
    ++painted;
  }
  return painted;
}

struct ClockPresses {
  std::vector<double> toFlipMs;
  std::vector<double> toStepMs;
  std::vector<double> frameGapsMs;
  int refused = 0;
};

// The keys of the human seats through SDL's own event queue, each from a
// thread of its own at any moment of a frame, while the game runs its
// frames as the window does: on the real clock, drawn and presented, held
// to 60 a second (vsync is off here, as on a virtual display). The
// autoplayer stops, so every flip of those characters is a key's.
ClockPresses PressOnTheClock(engine::sdl::SdlPlatform& platform, engine::sdl::SdlRenderBackend& backend, engine::Runtime& rt,
                             int presses, int seats) {
  ClockPresses out;
  if (presses <= 0) return out;
  for (game::content::Autoplay* autoplay : rt.FindAll<game::content::Autoplay>()) rt.Destroy(autoplay->entity());
  backend.SetPresent(true);

  struct Seat {
    // Set on the main thread; the key's thread clears it as it pushes.
    std::atomic<bool> armed{false};
    // Written on the key's thread before SDL_PushEvent, read on the main
    // thread once the frame has handled the key.
    std::atomic<double> pushedMs{-1.0};
    double armedMs = -1.0;  // -1: idle
    double flipMs = -1.0;
    double stepMs = -1.0;
    bool before = false;
    const game::PlayerMovement* who = nullptr;
  };
  std::vector<Seat> seat(static_cast<size_t>(seats));
  std::atomic<bool> stopping{false};
  std::vector<std::thread> keys;
  for (int i = 0; i < seats; ++i) {
    keys.emplace_back([&, i] {
      Seat& s = seat[static_cast<size_t>(i)];
      std::mt19937 random(11 + static_cast<unsigned>(i));
      std::uniform_real_distribution<double> withinFrame(0.0, 1.0 / 60.0);
      while (!stopping) {
        if (!s.armed) {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(withinFrame(random)));
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = static_cast<SDL_Scancode>(engine::SeatRegistry::DefaultKeys()[static_cast<size_t>(i)]);
        s.pushedMs = Ms(Clock::time_point{}, Clock::now());
        s.armed = false;
        SDL_PushEvent(&event);
      }
    });
  }

  const auto heard = rt.seats().onSeatPressed.Subscribe([&](const engine::SeatPress& press) {
    // Heard after the seat's control has called SwitchGravity.
    if (press.seat < 0 || press.seat >= seats || press.device.kind != engine::DeviceKind::Keyboard) return;
    Seat& s = seat[static_cast<size_t>(press.seat)];
    if (!s.who || s.flipMs >= 0.0) return;
    if (CharacterOfSeat(rt, press.seat) == s.who && s.who->gravitySwitched != s.before) s.flipMs = Ms(Clock::time_point{}, Clock::now());
  });
  {
    engine::Runtime::CreationBatch batch(rt);
    rt.CreateEntity("StepClock").AddComponent<StepClock>().onStep = [&] {
      const double now = Ms(Clock::time_point{}, Clock::now());
      for (Seat& s : seat) {
        if (s.flipMs >= 0.0 && s.stepMs < 0.0) s.stepMs = now;
      }
    };
  }

  constexpr double kFrameSecondsHeld = 1.0 / 60.0;  // as apps/gravitag holds its frames without vsync
  const auto until = Clock::now() + std::chrono::seconds(600);
  auto lastFrame = Clock::now();
  while (static_cast<int>(out.toFlipMs.size()) + out.refused < presses && Clock::now() < until) {
    const auto frameStart = Clock::now();
    out.frameGapsMs.push_back(Ms(lastFrame, frameStart));
    lastFrame = frameStart;
    platform.PumpEvents(rt);
    rt.StepFromClock();
    const double now = Ms(Clock::time_point{}, Clock::now());
    for (int i = 0; i < seats; ++i) {
      Seat& s = seat[static_cast<size_t>(i)];
      if (s.armedMs >= 0.0 && !s.armed) {
        if (s.stepMs >= 0.0) {
          out.toFlipMs.push_back(s.flipMs - s.pushedMs);
          out.toStepMs.push_back(s.stepMs - s.pushedMs);
          s.armedMs = -1.0;
        } else if (now - s.armedMs > 1000.0) {
          ++out.refused;  // it had left the ground, or was caught
          s.armedMs = -1.0;
        }
      }
      game::PlayerMovement* character = CharacterOfSeat(rt, i);
      if (s.armedMs < 0.0 && CanFlip(character)) {
        s.who = character;
        s.before = character->gravitySwitched;
        s.flipMs = -1.0;
        s.stepMs = -1.0;
        s.armedMs = now;
        s.armed = true;
      }
    }
    std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(kFrameSecondsHeld * 0.98));
  }
  stopping = true;
  for (std::thread& t : keys) t.join();
  rt.seats().onSeatPressed.Unsubscribe(heard);
  backend.SetPresent(false);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 3600;
  int presses = 300;
  int clockPresses = 200;
  int width = 1280;
  int height = 720;
  bool adCard = false;
  int stains = 0;
  std::string arena = "hall";
  CLI::App app{"Frame time of the game on screen (software renderer) and key-to-flip latency"};
  app.add_option("--frames", frames, "Frames to time (at least 3000 for the figures)")->check(CLI::Range(100, 1000000));
  app.add_option("--presses", presses, "Key presses to time")->check(CLI::Range(1, 100000));
  app.add_option("--clock-presses", clockPresses, "Key presses to time on the real clock (0: none)")->check(CLI::Range(0, 100000));
  app.add_option("--width", width)->check(CLI::Range(320, 8192));
  app.add_option("--height", height)->check(CLI::Range(240, 8192));
  app.add_flag("--ad-card", adCard, "Time the frames with the house ad's card over the match");
  app.add_option("--stains", stains, "Paint stains on the arena before the timed frames")->check(CLI::Range(0, 100000));
  app.add_option("--arena", arena, "Arena to play in");
  CLI11_PARSE(app, argc, argv);

  engine::sdl::SdlPlatform platform;
  engine::sdl::WindowOptions window;
  window.widthPoints = width;
  window.heightPoints = height;
  window.vsync = false;
  window.software = true;
  std::string error;
  if (!platform.Open(window, &error)) {
    std::fprintf(stderr, "frame_bench: %s (run it under xvfb-run)\n", error.c_str());
    return 1;
  }
  engine::sdl::SdlRenderBackend backend(platform.Renderer());
  backend.SetPresent(false);

  engine::Runtime rt;
  rt.log().SetEchoToStderr(false);
  rt.random().Seed(2024);
  rt.SetRenderBackend(&backend);
  game::content::RegisterLevels(rt);
  if (!rt.HasScene(game::content::LevelSceneName(arena))) {
    std::fprintf(stderr, "frame_bench: no arena \"%s\"\n", arena.c_str());
    return 1;
  }
  rt.LoadSceneNow(game::content::LevelSceneName(arena));
  auto* settings = game::PlayerCountManager::instance.get();
  settings->playerCount = 4;
  settings->minPlayersBotFillCount = 10;
  settings->timeForGame = 3600.0f;  // the match outlasts the run
  {
    engine::Runtime::CreationBatch batch(rt);
    rt.CreateEntity("Autoplay").AddComponent<game::content::Autoplay>();
  }
  while (!game::content::InitialSpawnFinished(rt) || rt.time().TimeScale() == 0.0f) {
    platform.PumpEvents(rt);
    rt.Step(kFrameSeconds);
  }

  const int painted = PaintStains(rt, stains);
  // The stains settle in (their first frames) before the timing starts.
  rt.StepFrames(3, kFrameSeconds);

  services::HouseAds* ads = nullptr;
  if (adCard) {
    services::HouseAdSettings adSettings;
    adSettings.loadSeconds = 0.0f;
    adSettings.videoSeconds = 1e6f;
    adSettings.skipAfterSeconds = 0.0f;
    auto owned = std::make_unique<services::HouseAds>(rt, adSettings, 1);
    ads = owned.get();
    rt.AddService(std::move(owned));
    ads->IsReady("rewardedVideo");
    rt.Step(kFrameSeconds);
    ads->Show("rewardedVideo", nullptr);
    rt.Step(kFrameSeconds);
    if (!ads->OpenCard()) {
      std::fprintf(stderr, "frame_bench: the ad card did not open\n");
      return 1;
    }
  }

  std::vector<double> frameMs;
  std::vector<double> frameCpuMs;
  std::vector<double> presentMs;
  std::vector<double> drawMs;
  std::vector<double> buildMs;
  frameMs.reserve(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i) {
    platform.PumpEvents(rt);
    const auto a = Clock::now();
    const double cpu0 = ThreadCpuMs();
    CALLGRIND_TOGGLE_COLLECT;
    rt.Step(kFrameSeconds);
    CALLGRIND_TOGGLE_COLLECT;
    const double cpu1 = ThreadCpuMs();
    const auto b = Clock::now();
    frameCpuMs.push_back(cpu1 - cpu0);
    SDL_RenderPresent(platform.Renderer());
    const auto c = Clock::now();
    frameMs.push_back(Ms(a, b));
    drawMs.push_back(backend.LastDrawSeconds() * 1000.0);
    buildMs.push_back(backend.LastBuildSeconds() * 1000.0);
    presentMs.push_back(Ms(b, c));
  }
  size_t characters = rt.FindAll<game::PlayerMovement>().size();
  const bool cardWasUp = ads && ads->OpenCard();
  // The presses are timed with the card gone, as a player plays.
  if (cardWasUp) {
    ads->OpenCard()->Skip();
    rt.Step(kFrameSeconds);
  }

  // Key to flip: seat 1's key goes down between two frames; count the
  // physics steps until one has run with the flip in force.
  std::vector<double> steps;
  std::vector<double> framesToStep;
  std::vector<double> pressToShownMs;
  int refused = 0;
  for (int n = 0; n < presses; ++n) {
    game::PlayerMovement* character = CharacterOfSeat(rt, 0);
    // Wait for a character that can flip: on the ground, not caught.
    for (int wait = 0; wait < 600 && !(character && character->isGrounded && character->canMove && character->isFree); ++wait) {
      rt.Step(kFrameSeconds);
      character = CharacterOfSeat(rt, 0);
    }
    if (!character) continue;
    const bool before = character->gravitySwitched;
    const uint64_t stepsAtPress = rt.time().PhysicsStepCount();
    engine::InputEvent key;
    key.kind = engine::InputEvent::Kind::KeyDown;
    key.key = engine::SeatRegistry::DefaultKeys()[0];
    const auto pressed = Clock::now();
    rt.input().Push(key);
    bool flipped = false;
    for (int f = 0; f < 10 && !flipped; ++f) {
      const uint64_t stepsBefore = rt.time().PhysicsStepCount();
      rt.Step(kFrameSeconds);
      SDL_RenderPresent(platform.Renderer());
      // The flag flips as the frame starts; the first physics step after it
      // moves the character the new way.
      if (character->gravitySwitched != before && rt.time().PhysicsStepCount() > stepsBefore) {
        flipped = true;
        steps.push_back(static_cast<double>(stepsBefore + 1 - stepsAtPress));
        framesToStep.push_back(static_cast<double>(f + 1));
        pressToShownMs.push_back(Ms(pressed, Clock::now()));
      }
      if (f == 0 && character->gravitySwitched == before) break;  // refused (it had left the ground)
    }
    if (!flipped) ++refused;
    rt.StepFrames(30, kFrameSeconds);
  }

  const ClockPresses clock = PressOnTheClock(platform, backend, rt, clockPresses, settings->playerCount);

  std::printf("renderer: %s, window %dx%d, %s, %zu characters on the field%s, %d stains painted before the timing\n",
              platform.RendererName().c_str(), width, height, arena.c_str(), characters, cardWasUp ? ", the ad card over them" : "",
              painted);
  std::printf("frame update + drawing over %d frames: p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", frames, Percentile(frameMs, 0.5),
              Percentile(frameMs, 0.99), Percentile(frameMs, 1.0));
  std::printf("  the same in processor time of the game's thread: p50 %.3f ms, p99 %.3f ms\n", Percentile(frameCpuMs, 0.5),
              Percentile(frameCpuMs, 0.99));
  std::printf("  of which drawing: p50 %.3f ms, p99 %.3f ms; of that, building the triangles: p50 %.3f ms, p99 %.3f ms\n",
              Percentile(drawMs, 0.5), Percentile(drawMs, 0.99), Percentile(buildMs, 0.5), Percentile(buildMs, 0.99));
  std::printf("present (copy to the display) : p50 %.3f ms, p99 %.3f ms\n", Percentile(presentMs, 0.5), Percentile(presentMs, 0.99));
  std::printf("draw calls in the last frame: %zu batches, %zu triangles\n", backend.LastBatchCount(), backend.LastTriangleCount());
  std::printf("key press to flip over %zu presses (%d refused): physics steps p50 %.0f, max %.0f; press to shown p50 %.2f ms, p99 %.2f ms\n",
              steps.size(), refused, Percentile(steps, 0.5), Percentile(steps, 1.0), Percentile(pressToShownMs, 0.5),
              Percentile(pressToShownMs, 0.99));
  const size_t late = static_cast<size_t>(std::count_if(framesToStep.begin(), framesToStep.end(), [](double f) { return f > 1.0; }));
  std::printf("  frames from the press to the one whose step moved it: p50 %.0f, max %.0f (%zu of %zu presses waited a frame more)\n",
              Percentile(framesToStep, 0.5), Percentile(framesToStep, 1.0), late, framesToStep.size());
  if (clockPresses > 0) {
    std::printf("key press to flip on the real clock, %zu presses (%d refused), frames apart p50 %.2f ms, p99 %.2f ms:\n",
                clock.toFlipMs.size(), clock.refused, Percentile(clock.frameGapsMs, 0.5), Percentile(clock.frameGapsMs, 0.99));
    std::printf("  to SwitchGravity:             p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", Percentile(clock.toFlipMs, 0.5),
                Percentile(clock.toFlipMs, 0.99), Percentile(clock.toFlipMs, 1.0));
    std::printf("  to the physics step with it:  p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", Percentile(clock.toStepMs, 0.5),
                Percentile(clock.toStepMs, 0.99), Percentile(clock.toStepMs, 1.0));
  }
  return 0;
}
