// gravitag: the game. Opens a window on the splash and the menu, or with
// --arena straight into a local match with the saved settings; --headless
// plays such a match without a window.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "apps/common/WholeNumber.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/audio/openal/OpenAudio.h"
#include "engine/remote/PhoneSeats.h"
#include "engine/remote/server/PhoneServer.h"
#include "engine/render/sdl/SdlPlatform.h"
#include "engine/render/sdl/SdlRenderBackend.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/Autoplay.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/content/OnlinePlay.h"
#include "game/content/PhoneJoin.h"
#include "game/content/StoredSettings.h"
#include "game/match/DeathManager.h"
#include "game/match/PauseControl.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/StatisticsManager.h"
#include "services/InstallServices.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFastFrameSeconds = 1.0f / 60.0f;
constexpr double kFallbackRefreshHz = 60.0;
// A headless match ends the program this long after the final whistle.
constexpr double kHeadlessAfterEndSeconds = 1.5;

struct Options {
  std::optional<std::string> prefsPath;
  std::string arena = "hall";
  uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  std::optional<int> players;
  bool fast = false;
  bool headless = false;
  bool autoplay = false;
  bool fullscreen = false;
  std::optional<std::string> screenshot;
  double screenshotAfterSeconds = 3.0;
  std::optional<double> quitAfterSeconds;
  std::string size = "1280x720";
  bool noPhones = false;
  std::optional<int> phonesPort;
};

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

std::string SeatName(int seat, int humans) { return (seat < humans ? "P" : "Bot ") + std::to_string(seat + 1); }

bool ParseSize(const std::string& text, int* w, int* h) {
  return std::sscanf(text.c_str(), "%dx%d", w, h) == 2 && *w >= 320 && *h >= 240 && *w <= 16384 && *h <= 16384;
}

// The headless run tells what happens, as the window would show it.
struct Narrator {
  size_t catchesShown = 0;
  bool announced = false;
  double endedAt = -1.0;

  // False once the match is over and told.
  bool Tell(engine::Runtime& runtime) {
    const game::DeathManager* match = game::DeathManager::instance.get();
    const game::StatisticsManager* stats = game::StatisticsManager::Instance.get();
    const game::PlayerCountManager* settings = game::PlayerCountManager::instance.get();
    if (!match || !stats || !settings) return true;
    const int humans = settings->playerCount;
    if (!announced && match->totalPlayers > 0 && runtime.time().TimeScale() > 0.0f && game::content::InitialSpawnFinished(runtime)) {
      std::printf("Gravitag: %d seats. Ready!\n", match->totalPlayers);
      announced = true;
    }
    for (; catchesShown < stats->statisticsList.size(); ++catchesShown) {
      const auto& entry = stats->statisticsList[catchesShown];
      std::printf("%6.2f s  %s caught %s\n", match->timeLeft, SeatName(entry.killerID, humans).c_str(),
                  SeatName(entry.victimID, humans).c_str());
    }
    if (match->gameHasEnded && endedAt < 0.0) {
      endedAt = runtime.time().GameTime();
      std::printf("The match is over!\n");
    }
    if (endedAt < 0.0 || runtime.time().GameTime() - endedAt < kHeadlessAfterEndSeconds) return true;
    std::printf("Results:\n");
    for (const auto& row : game::StatisticsManager::Instance->CreatePlayerRankList()) {
      if (row.playerID >= match->totalPlayers) continue;
      std::printf("  %2d. %-7s %3d points\n", row.playerRank, SeatName(row.playerID, humans).c_str(),
                  stats->playerScores[static_cast<size_t>(row.playerID)]);
    }
    std::fflush(stdout);
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  Options o;
  CLI::App app{"Gravitag: a one-button party game for up to ten players on one screen.\n"
               "Each seat has a key (printed on its button), its on-screen button and, when one is plugged in, a gamepad; phones on the local network join through the address and QR code in the menu and on the ready screen."};
  app.add_option("--prefs", o.prefsPath, "Preferences file to use instead of the one in the configuration folder");
  CLI::Option* arenaOption =
      app.add_option("--arena", o.arena,
                     "Start straight into a match in this arena, skipping the menu: a name from the arena folder or the path of an arena file");
  app.add_option("--players", o.players, "Human seats, 1 to 10 (default: the saved setting; with the menu, its count)")
      ->check(CLI::Range(1, 10));
  app.add_option("--seed", o.seed, "Seed of the random source, 0 or more (default: the clock)")->check(apps::kWholeNumber);
  app.add_flag("--fast", o.fast, "Play as fast as the machine allows, with or without a window");
  app.add_flag("--headless", o.headless, "The same game without a window or sound; it plays itself and prints what happens");
  app.add_flag("--autoplay", o.autoplay,
               "Play by itself (demos and tests): from the menu to a match and back again, every seat pressed as a bot presses");
  app.add_flag("--fullscreen", o.fullscreen, "Start in full screen (F11 switches)");
  app.add_option("--size", o.size, "Window size in points, WIDTHxHEIGHT (default 1280x720)");
  auto* shot = app.add_option("--screenshot", o.screenshot, "Save a PNG of the window to this file, then exit");
  app.add_option("--after", o.screenshotAfterSeconds, "Seconds of real time before the screenshot (default 3)")
      ->check(CLI::Range(0.0, 3600.0))
      ->needs(shot);
  app.add_option("--quit-after", o.quitAfterSeconds, "Exit cleanly after this many seconds of real time")->check(CLI::Range(0.0, 1e7));
  bool online = false;
  game::content::HeadlessOnlineSetup onlineSetup;
  app.add_flag("--online", online, "Play online in a room of the room service, headless, pressing at random like a bot");
  app.add_flag("--host", onlineSetup.online.host, "Online (--online or the menu's online entry): start the room service in this process and announce it");
  app.add_option("--server", onlineSetup.online.server, "Online (--online or the menu's online entry): the gravitag-server to play on, HOST:PORT (default: the \"OnlineServer\" setting, else one on the local network, else hosted here)")
      ->check([](const std::string& text) {
        return game::content::ParseServerAddress(text) ? std::string() : std::string("expected HOST:PORT");
      });
  app.add_option("--online-seconds", onlineSetup.gameSeconds, "Online: stop after this much game time (0: play on)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--report", onlineSetup.reportPath, "Online: write what this device sees as JSON lines to this file");
  app.add_flag("--no-phones", o.noPhones, "Phones on the local network cannot join (the \"PhonesEnabled\" setting, for this run)");
  app.add_option("--phones-port", o.phonesPort, "Port of the phones' controller page, 0 for any free one (default: the \"PhonesPort\" setting, 7780)")
      ->check(CLI::Range(0, 65535));
  CLI11_PARSE(app, argc, argv);
  if (online) {
    onlineSetup.seed = o.seed;
    onlineSetup.prefsPath = o.prefsPath;
    return game::content::PlayHeadlessOnline(onlineSetup);
  }
  int width = 0, height = 0;
  if (!ParseSize(o.size, &width, &height)) {
    std::cerr << "gravitag: --size wants WIDTHxHEIGHT, from 320x240 up, for example 1280x720\n";
    return 2;
  }
  if (o.headless && o.screenshot) {
    std::cerr << "gravitag: --screenshot needs a window; leave out --headless\n";
    return 2;
  }

  // Broken arena files are told about and left out; the game plays on with
  // the others, and stops only when none is left.
  std::vector<std::string> arenaErrors;
  std::shared_ptr<game::content::ArenaCatalog> arenas = game::content::LoadArenaCatalog(arenaErrors);
  bool pathRefused = false;
  if (game::content::LooksLikeArenaPath(o.arena)) {
    std::string name;
    pathRefused = !arenas->AddFile(o.arena, arenaErrors, &name);
    if (!pathRefused) o.arena = name;
  }
  for (const std::string& line : arenaErrors) std::fprintf(stderr, "gravitag: %s\n", line.c_str());
  if (pathRefused) {
    std::fprintf(stderr, "gravitag: the arena file %s cannot be played\n", o.arena.c_str());
    return 1;
  }
  if (arenas->Empty()) {
    std::fprintf(stderr, "gravitag: no usable arena; cannot start\n");
    return 1;
  }
  // Without a choice the hall is played, or the first arena when it is broken.
  if (!arenas->Find(o.arena) && arenaOption->count() == 0) o.arena = arenas->Names().front();
  if (!arenas->Find(o.arena)) {
    std::string names;
    for (const std::string& n : arenas->Names()) names += (names.empty() ? "" : ", ") + n;
    std::fprintf(stderr, "gravitag: no usable arena \"%s\"; there are: %s\n", o.arena.c_str(), names.c_str());
    return 1;
  }

  // Declared before the runtime, so it outlives the runtime's use of it.
  engine::remote::PhoneServer phoneServer;
  engine::Runtime runtime;
  runtime.log().OpenFile(engine::DefaultDataDirectory() / "gravitag.log");
  runtime.SetPreferences(engine::OpenPreferenceStore(o.prefsPath ? std::optional<std::filesystem::path>(*o.prefsPath) : std::nullopt,
                                                     runtime.log()));
  runtime.random().Seed(o.seed);
  services::InstallServices(runtime);
  // --headless has no sound; a run as fast as the machine allows keeps
  // the sound's clock without a device.
  engine::openal::UseOpenAl(runtime, o.headless || o.fast ? engine::openal::AudioOutput::Silent : engine::openal::AudioOutput::Device);

  std::unique_ptr<engine::sdl::SdlPlatform> platform;
  std::unique_ptr<engine::sdl::SdlRenderBackend> backend;
  engine::NullRenderBackend nullBackend;
  if (o.headless) {
    runtime.SetRenderBackend(&nullBackend);
    runtime.log().SetEchoToStderr(false);
  } else {
    platform = std::make_unique<engine::sdl::SdlPlatform>();
    engine::sdl::WindowOptions window;
    window.widthPoints = width;
    window.heightPoints = height;
    window.fullscreen = o.fullscreen;
    window.vsync = !o.fast;
    std::string error;
    if (!platform->Open(window, &error)) {
      std::cerr << "gravitag: " << error << "\n(--headless plays without a window)\n";
      return 1;
    }
    backend = std::make_unique<engine::sdl::SdlRenderBackend>(platform->Renderer());
    runtime.SetRenderBackend(backend.get());
    runtime.log().Info("drawing with SDL's " + platform->RendererName() + " renderer");
  }

  // Phones join a game that people play; one that plays itself takes none.
  const game::content::PhoneSettings phones = game::content::ReadPhoneSettings(runtime.preferences(), runtime.log());
  if (phones.enabled && !o.noPhones && !o.headless) {
    engine::remote::PhoneServer::Options serverOptions;
    serverOptions.listen = std::to_string(o.phonesPort.value_or(phones.port));
    serverOptions.files = game::content::PhonePageFiles(runtime.log());
    std::string error;
    if (phoneServer.Start(std::move(serverOptions), &error)) {
      runtime.phones().Attach(&phoneServer, phoneServer.Join());
      runtime.log().Info("phones join at " + runtime.phones().Join().url);
      std::printf("Phones join at %s\n", runtime.phones().Join().url.c_str());
      std::fflush(stdout);
    } else {
      runtime.log().Error("phones: " + error + "; phones cannot join (--phones-port or the \"PhonesPort\" setting picks another port)");
    }
  }

  for (const std::string& line : arenaErrors) runtime.log().Error(line);
  // --host and --server hold for the menu's online entry too.
  game::content::LocalRoomService::Ensure(runtime).startOptions = onlineSetup.online;
  // The menu first: the build's first scene is where online play goes back to.
  game::content::RegisterMenuScenes(runtime, arenas);
  game::content::RegisterLevels(runtime, arenas);
  // A chosen arena, or a run without a window, starts straight into the
  // level with the saved choices as the menu would set them; otherwise the
  // game opens on the splash, then the menu.
  const bool straightIntoLevel = o.headless || arenaOption->count() > 0;
  if (straightIntoLevel) {
    runtime.LoadSceneNow(game::content::LevelSceneName(o.arena));
    if (game::PlayerCountManager* settings = game::PlayerCountManager::instance.get()) {
      game::content::ApplyStoredSettings(runtime.preferences(), *settings, runtime.log());
      if (o.players) settings->playerCount = *o.players;
    }
  } else {
    // The menu's count, as if chosen there.
    if (o.players) runtime.preferences().SetInt("PlayerCount", *o.players);
    runtime.LoadSceneNow(game::content::kSplashScene);
  }
  // Nobody can press anything without a window: the headless game plays itself.
  if (o.autoplay || o.headless) {
    engine::Runtime::CreationBatch batch(runtime);
    auto& autoplay = runtime.CreateEntity("Autoplay").AddComponent<game::content::Autoplay>();
    // Through the menu, the whole road: menu, match, results, menu again.
    if (!straightIntoLevel) autoplay.afterMatchButton = game::content::Autoplay::kMenuButton;
  }
  if (o.autoplay) {
    // A demo goes on when another window takes the focus.
    for (game::PauseControl* pause : runtime.FindAll<game::PauseControl>()) pause->pauseOnFocusLoss = false;
    runtime.sceneLoaded.Subscribe([&runtime](const std::string&) {
      for (game::PauseControl* pause : runtime.FindAll<game::PauseControl>()) pause->pauseOnFocusLoss = false;
    });
  }

  // The match's own lines ("trying to get unstuck", many a second) go to the
  // log file only; the terminal keeps what start-up said.
  runtime.log().SetEchoToStderr(false);
  const auto start = Clock::now();
  const double frameSeconds = 1.0 / kFallbackRefreshHz;
  bool screenshotAsked = false;
  Narrator narrator;
  while (true) {
    const auto frameStart = Clock::now();
    if (o.quitAfterSeconds && Since(start) >= *o.quitAfterSeconds) break;
    if (platform) {
      platform->PumpEvents(runtime);
      if (platform->QuitRequested()) break;
    }
    if (runtime.QuitRequested()) break;
    if (backend && o.screenshot && !screenshotAsked && Since(start) >= o.screenshotAfterSeconds) {
      backend->RequestScreenshot(*o.screenshot);
      screenshotAsked = true;
    }
    if (o.fast) {
      runtime.Step(kFastFrameSeconds);
    } else {
      runtime.StepFromClock();
    }
    if (screenshotAsked && !backend->ScreenshotPending()) {
      if (!backend->ScreenshotSaved()) {
        std::cerr << "gravitag: the screenshot could not be written to " << *o.screenshot << "\n";
        return 1;
      }
      break;
    }
    if (o.headless && !narrator.Tell(runtime)) break;
    // Vsync paces the window; without it (a virtual display, --headless),
    // frames are held to the display's rate.
    if (!o.fast) std::this_thread::sleep_until(frameStart + std::chrono::duration<double>(frameSeconds * 0.98));
  }
  runtime.preferences().Flush();
  return 0;
}
