// gravitag: the game. Until the window arrives this plays one local match of
// human seats against bots without one, in real time, and tells what happens.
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

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/audio/openal/OpenAudio.h"
#include "engine/ui/Button.h"
#include "apps/common/WholeNumber.h"
#include "game/content/ArenaCatalog.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"
#include "game/content/OnlinePlay.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerControlButton.h"
#include "game/match/PlayerCountManager.h"
#include "game/match/PlayerMovement.h"
#include "game/match/StatisticsManager.h"

namespace {

constexpr float kFrameSeconds = 1.0f / 60.0f;


std::string SeatName(int seat, int humans) { return (seat < humans ? "P" : "Bot ") + std::to_string(seat + 1); }

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> prefsPath;
  std::string arena = "hall";
  uint64_t seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  bool fast = false;
  int players = 1;
  CLI::App app{"Gravitag: a one-button party game for up to ten players.\n"
               "This build plays one local match headless and prints what happens; seat 1 is pressed for you."};
  app.add_option("--prefs", prefsPath, "Preferences file to use instead of the one in the configuration folder");
  CLI::Option* arenaOption = app.add_option("--arena", arena, "Arena to play in: a name from the arena folder or the path of an arena file");
  app.add_option("--players", players, "Human seats, 1 to 10 (pressed at random)")->check(CLI::Range(1, 10));
  app.add_option("--seed", seed, "Seed of the random source, 0 or more (default: the clock)")->check(apps::kWholeNumber);
  app.add_flag("--fast", fast, "Play as fast as the machine allows instead of in real time");
  bool headless = false;
  bool online = false;
  game::content::HeadlessOnlineSetup onlineSetup;
  app.add_flag("--headless", headless, "Play without a window");
  app.add_flag("--online", online, "Play online in a room of the room service, pressing at random like a bot");
  app.add_flag("--host", onlineSetup.online.host, "Online: start the room service in this process and announce it");
  app.add_option("--server", onlineSetup.online.server, "Online: the gravitag-server to play on, HOST:PORT")
      ->check([](const std::string& text) {
        return game::content::ParseServerAddress(text) ? std::string() : std::string("expected HOST:PORT");
      });
  app.add_option("--online-seconds", onlineSetup.gameSeconds, "Online: stop after this much game time (0: play on)")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--report", onlineSetup.reportPath, "Online: write what this device sees as JSON lines to this file");
  CLI11_PARSE(app, argc, argv);
  if (online) {
    onlineSetup.seed = seed;
    if (prefsPath) onlineSetup.prefsPath = *prefsPath;
    return game::content::PlayHeadlessOnline(onlineSetup);
  }

  // Broken arena files are told about and left out; the game plays on with
  // the others, and stops only when none is left.
  std::vector<std::string> arenaErrors;
  std::shared_ptr<game::content::ArenaCatalog> arenas = game::content::LoadArenaCatalog(arenaErrors);
  bool pathRefused = false;
  if (game::content::LooksLikeArenaPath(arena)) {
    std::string name;
    pathRefused = !arenas->AddFile(arena, arenaErrors, &name);
    if (!pathRefused) arena = name;
  }
  for (const std::string& line : arenaErrors) std::fprintf(stderr, "gravitag: %s\n", line.c_str());
  if (pathRefused) {
    std::fprintf(stderr, "gravitag: the arena file %s cannot be played\n", arena.c_str());
    return 1;
  }
  if (arenas->Empty()) {
    std::fprintf(stderr, "gravitag: no usable arena; cannot start\n");
    return 1;
  }
  // Without a choice the hall is played, or the first arena when it is broken.
  if (!arenas->Find(arena) && arenaOption->count() == 0) arena = arenas->Names().front();
  if (!arenas->Find(arena)) {
    std::string names;
    for (const std::string& n : arenas->Names()) names += (names.empty() ? "" : ", ") + n;
    std::fprintf(stderr, "gravitag: no usable arena \"%s\"; there are: %s\n", arena.c_str(), names.c_str());
    return 1;
  }

  engine::Runtime runtime;
  const std::filesystem::path logFile = engine::DefaultDataDirectory() / "gravitag.log";
  runtime.log().OpenFile(logFile);
  runtime.SetPreferences(engine::OpenPreferenceStore(prefsPath ? std::optional<std::filesystem::path>(*prefsPath) : std::nullopt,
                                                     runtime.log()));
  runtime.random().Seed(seed);
  engine::openal::UseOpenAl(runtime, fast ? engine::openal::AudioOutput::Silent : engine::openal::AudioOutput::Device);
  for (const std::string& line : arenaErrors) runtime.log().Error(line);
  game::content::RegisterLevels(runtime, arenas);
  runtime.LoadSceneNow(game::content::LevelSceneName(arena));
  game::PlayerCountManager::instance->playerCount = players;

  auto frame = [&] {
    const auto start = std::chrono::steady_clock::now();
    runtime.Step(kFrameSeconds);
    if (!fast) std::this_thread::sleep_until(start + std::chrono::duration<float>(kFrameSeconds));
  };
  // Quiet while the characters come in; then press ready.
  runtime.log().SetEchoToStderr(false);
  while (!game::content::InitialSpawnFinished(runtime)) frame();
  std::printf("Gravitag: %d seats in %s. Ready!\n", game::DeathManager::instance->totalPlayers,
              arenas->Find(arena)->displayName.c_str());
  game::content::PressReady(runtime);

  const int humans = players;
  std::vector<double> nextPress(static_cast<size_t>(humans));
  for (double& t : nextPress) t = runtime.time().GameTime() + runtime.random().Range(1.0f, 3.0f);
  size_t catchesShown = 0;
  double endAt = -1.0;
  while (endAt < 0.0 || runtime.time().GameTime() - endAt < 1.5) {
    for (int seat = 0; seat < humans; ++seat) {
      if (runtime.time().GameTime() < nextPress[static_cast<size_t>(seat)]) continue;
      for (auto* button : runtime.FindAll<game::PlayerControlButton>()) {
        if (button->controlID == seat) button->entity().GetComponent<engine::Button>()->Press();
      }
      nextPress[static_cast<size_t>(seat)] = runtime.time().GameTime() + runtime.random().Range(1.0f, 4.0f);
    }
    frame();
    if (runtime.QuitRequested()) break;
    auto* stats = game::StatisticsManager::Instance.get();
    for (; stats && catchesShown < stats->statisticsList.size(); ++catchesShown) {
      const auto& entry = stats->statisticsList[catchesShown];
      std::printf("%6.2f s  %s caught %s\n", game::DeathManager::instance->timeLeft,
                  SeatName(entry.killerID, humans).c_str(), SeatName(entry.victimID, humans).c_str());
    }
    if (endAt < 0.0 && game::DeathManager::instance->gameHasEnded) {
      endAt = runtime.time().GameTime();
      std::printf("Time is up!\n");
    }
  }
  std::printf("Results:\n");
  for (const auto& row : game::StatisticsManager::Instance->CreatePlayerRankList()) {
    if (row.playerID >= game::DeathManager::instance->totalPlayers) continue;
    std::printf("  %2d. %-7s %3d points\n", row.playerRank, SeatName(row.playerID, humans).c_str(),
                game::StatisticsManager::Instance->playerScores[static_cast<size_t>(row.playerID)]);
  }
  return 0;
}
