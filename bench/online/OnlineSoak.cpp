// online_soak: a room of headless games playing through a lossy link for a
// long while, then a check that every device agrees.
//
// It runs the room service and the lossy UDP proxy in this process and
// starts the games as processes of their own (gravitag --headless --online),
// each writing what it sees once a second of the room's clock. When the time
// is up it tells every game to end its match and stop pressing, waits for
// the room to settle, compares the devices' tables, then lets one more
// member join (the master client then sends its tables to everyone) and
// compares again. It prints the bandwidth per game, the drift of each
// character between a device and the master client, and memory over time.
//
//   build/bench/online/online_soak --minutes 30 --loss 0.10

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <map>
#include <numeric>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "server/Server.h"
#include "services/net/Client.h"
#include "services/net/UdpProxy.h"

// POSIX leaves this declaration to the program. Spawn copies the list so that each game inherits
// this process's environment apart from its data and config folders.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;

// One child process and the places it writes to. The position in main's vector is the device's
// identity: the reports are read in the same order, so reports[i] and running[i] belong to the
// same game.
struct Game {
  pid_t pid = -1;
  std::filesystem::path report;
  std::filesystem::path home;
  std::vector<std::uint64_t> rssKiB;  // sampled by this program, once a minute
};

// Reads the resident size from the process's status file under /proc. A process that is gone has
// no such file, so the loop ends at once and the result is 0.
std::uint64_t ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // rfind with position 0 is a starts-with test. stoull skips the blanks and stops at the unit,
    // so "VmRSS:   51200 kB" gives 51200.
    if (line.rfind("VmRSS:", 0) == 0) return std::stoull(line.substr(6));
  }
  return 0;
}

// Starts one game with its own data and config folders and returns its pid, or -1 if it could not
// be started. The home folder must exist already: opening stderr.txt creates the file but not its
// folder. The program is taken as a path, since posix_spawn does not search PATH.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& home) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    // The inherited entries are dropped, not just followed by new ones, because with two entries
    // of one name it is not settled which one the child reads.
    if (entry.rfind("XDG_DATA_HOME=", 0) == 0 || entry.rfind("XDG_CONFIG_HOME=", 0) == 0) continue;
    env.push_back(entry);
  }
  env.push_back("XDG_DATA_HOME=" + (home / "data").string());
  env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  // The pointers refer to the strings of program and args, which outlive the spawn call.
  // posix_spawn wants char* but does not write through them, hence the casts.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  // Pointers are taken only once env has stopped growing; a later push_back could move the strings
  // and leave envp dangling.
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  const std::string out = (home / "stderr.txt").string();
  // The log is kept because main later looks in the first game's copy for the version string that
  // the extra member needs.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// What one device saw at one tick of the room's clock. Everything but joinedAt comes from a report
// line; Read works that out afterwards from the changes of actor.
struct Sample {
  long long t = 0;
  int actor = 0;           // a new one for every join
  long long joinedAt = 0;  // the first tick of this join
  std::string room;
  bool master = false;
  std::vector<int> lives;
  std::vector<int> scores;
  std::map<std::string, std::vector<double>> characters;  // view: x, y, seat, hidden
  std::uint64_t rssKiB = 0;
};

// A device's whole report: its samples ordered by tick, and the closing line with its totals. The
// order matters, as Read's second pass relies on it to find where each join begins.
struct Report {
  std::map<long long, Sample> byTick;
  json last;
};

// A device that has just joined shows every character where it was made
// until the first broadcasts arrive; drift is measured past that.
constexpr long long kJoinSettleTicks = 3;

Report Read(const std::filesystem::path& path) {
  Report report;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    const json j = json::parse(line, nullptr, false);
    // With exceptions turned off in parse, a line that is not whole JSON comes back as discarded
    // and is skipped, so it does not cost the rest of the report.
    if (j.is_discarded()) continue;
    // The totals line has no tick and must not become a sample.
    if (j.contains("final")) {
      report.last = j;
      continue;
    }
    Sample s;
    s.t = j.value("t", 0LL);
    s.actor = j.value("actor", 0);
    s.room = j.value("room", "");
    s.master = j.value("master", false);
    s.lives = j.value("lives", std::vector<int>{});
    s.scores = j.value("scores", std::vector<int>{});
    s.rssKiB = j.value("rssKiB", 0ULL);
    for (const auto& [view, c] : j["characters"].items()) {
      // The hidden flag is stored as 1.0 or 0.0 so that all four values fit one vector; the drift
      // loop in main tests index 3 against 0.0.
      s.characters[view] = {c[0].get<double>(), c[1].get<double>(), c[2].get<double>(), c[3].get<bool>() ? 1.0 : 0.0};
    }
    // A second line for the same tick replaces the first.
    report.byTick[s.t] = std::move(s);
  }
  // No sample has a joinedAt yet. Walking in tick order, every change of actor starts a new join:
  // ticks 10 and 11 with actor 1, then 15 and 16 with actor 3, get joinedAt 10, 10, 15, 15.
  int actor = -1;
  long long first = 0;
  for (auto& [t, s] : report.byTick) {
    if (s.actor != actor) actor = s.actor, first = t;
    s.joinedAt = first;
  }
  return report;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(std::min<double>(v.size() - 1, std::floor(p * (v.size() - 1) + 0.5)))];
}

// Devices in the same room at a tick agree on lives and scores.
struct Agreement {
  // Counts rooms compared, not plain ticks: a tick at which four devices are split two and two
  // adds 2.
  int ticks = 0;
  int livesAgree = 0;
  int scoresAgree = 0;
};

// Adds one tick's result to out, so a single Agreement can gather many ticks. Devices are grouped
// by room first, because tables of different rooms have no reason to match. If devicesInRoom is
// given, it is raised to the size of the largest room compared.
void Compare(const std::vector<Report>& reports, long long tick, Agreement& out, int* devicesInRoom = nullptr) {
  std::map<std::string, std::vector<const Sample*>> rooms;
  for (const Report& r : reports) {
    const auto it = r.byTick.find(tick);
    if (it != r.byTick.end()) rooms[it->second.room].push_back(&it->second);
  }
  for (const auto& [room, samples] : rooms) {
    // A device alone in its room has nothing to be compared with, and counting it would pass as
    // agreement.
    if (samples.size() < 2) continue;
    if (devicesInRoom) *devicesInRoom = std::max<int>(*devicesInRoom, static_cast<int>(samples.size()));
    ++out.ticks;
    bool lives = true;
    bool scores = true;
    for (const Sample* s : samples) {
      // Comparing each table with the first is enough, as equality carries over to all pairs. The
      // vectors must match in length too.
      lives = lives && s->lives == samples.front()->lives;
      scores = scores && s->scores == samples.front()->scores;
    }
    out.livesAgree += lives;
    out.scoresAgree += scores;
  }
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = 30.0;
  double loss = 0.10;
  int games = 4;
  std::uint64_t seed = 20240611;
  std::string game = GRAVITAG_GAME_PATH;
  std::string outDir = "online-soak";
  double staggerSeconds = 3.0;
  CLI::App app{"A room of headless games through a lossy link; then the devices' tables, bandwidth, drift and memory."};
  app.add_option("--minutes", minutes, "Minutes of play (real time is game time online)")->check(CLI::PositiveNumber);
  app.add_option("--loss", loss, "Share of datagrams lost each way")->check(CLI::Range(0.0, 0.9));
  app.add_option("--games", games, "Games in the room")->check(CLI::Range(2, 10));
  app.add_option("--seed", seed, "Seed of the proxy's losses and of the games");
  app.add_option("--game", game, "The gravitag program");
  app.add_option("--out", outDir, "Folder for the games' reports and logs");
  app.add_option("--stagger", staggerSeconds, "Seconds between the games' starts");
  CLI11_PARSE(app, argc, argv);

  std::filesystem::create_directories(outDir);
  server::ServerSettings settings;
  settings.listenHost = "127.0.0.1";
  // Port 0 leaves the choice of a free port to the system, so the proxy has to be built after
  // Start, from service.Port().
  settings.listenPort = 0;
  settings.statsIntervalSeconds = 0.0;
  settings.logLevel = server::LogLevel::Warn;
  server::Server service(settings);
  std::string error;
  if (!service.Start(&error)) {
    std::fprintf(stderr, "the room service did not start: %s\n", error.c_str());
    return 1;
  }
  nettest::UdpProxy proxy(service.Port(), loss, static_cast<std::uint32_t>(seed));
  // The games are given the proxy's address, not the service's, so that their traffic crosses the
  // lossy link.
  const std::string address = "127.0.0.1:" + std::to_string(proxy.Port());
  std::printf("room service on %u, lossy link (%.0f %% each way) on %u\n", service.Port(), loss * 100.0, proxy.Port());

  std::vector<Game> running(static_cast<size_t>(games));
  // Taken before the first game starts, so the staggered starts count as play time: four games at
  // 3 seconds each use up 12 seconds of it.
  const auto start = Clock::now();
  for (int i = 0; i < games; ++i) {
    Game& g = running[static_cast<size_t>(i)];
    g.home = std::filesystem::absolute(outDir) / ("device-" + std::to_string(i + 1));
    std::filesystem::create_directories(g.home);
    g.report = g.home / "report.jsonl";
    g.pid = Spawn(game,
                  {"--headless", "--online", "--server", address, "--report", g.report.string(), "--seed",
                   std::to_string(seed + static_cast<std::uint64_t>(i)), "--prefs", (g.home / "prefs.json").string()},
                  g.home);
    if (g.pid < 0) {
      std::fprintf(stderr, "could not start %s: %s\n", game.c_str(), std::strerror(errno));
      return 1;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(staggerSeconds));
  }

  const auto playUntil = start + std::chrono::duration<double>(minutes * 60.0);
  auto nextSample = Clock::now();
  while (Clock::now() < playUntil) {
    if (Clock::now() >= nextSample) {
      // Stepping from the planned time, not from now, keeps the samples a minute apart on average
      // despite the 200 ms polling.
      nextSample += std::chrono::minutes(1);
      const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
      std::printf("%6.0f s:", elapsed);
      for (Game& g : running) {
        g.rssKiB.push_back(ResidentKiB(g.pid));
        std::printf(" %llu KiB", static_cast<unsigned long long>(g.rssKiB.back()));
      }
      const server::StatsSnapshot stats = service.Stats();
      std::printf("  (server: %llu players)\n", static_cast<unsigned long long>(stats.players));
      std::fflush(stdout);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  // The end: no more catches, presses or comebacks, then the room settles.
  for (Game& g : running) kill(g.pid, SIGUSR1);
  // The tick to compare lies 8 seconds ahead, and the 10 second sleep runs past it so that the
  // games have time to write it. If the room's clock reads 1805.4 here, tick 1813 is compared and
  // the sleep ends near 1815.4.
  const double settledAt = service.ServerTimeSeconds() + 8.0;
  std::this_thread::sleep_for(std::chrono::seconds(10));
  // One more member: the master client sends its tables to the others.
  struct Quiet : net::ClientListener {};
  // The client needs a listener, but this member only has to be present, so every callback keeps
  // its default.
  Quiet quiet;
  net::Client observer(quiet);
  std::string version;
  {
    // The games' version string is the first word after "as version" in their logs.
    std::ifstream log(running.front().home / "stderr.txt");
    std::string line;
    while (std::getline(log, line)) {
      const auto at = line.find("as version ");
      // The 11 is the length of "as version ". The loop runs on to the end of the log, so the last
      // match counts.
      if (at != std::string::npos) version = line.substr(at + 11);
    }
  }
  bool observed = false;
  // The observer connects straight to the service, past the proxy, so the simulated loss cannot
  // hold up its join.
  if (!version.empty() && observer.Connect("127.0.0.1", service.Port(), version)) {
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    bool asked = false;
    while (Clock::now() < deadline && !observer.InRoom()) {
      observer.Service();
      // The request is repeated on each pass until the client accepts it, then not sent again
      // while the answer is awaited.
      if (observer.IsConnected() && !asked) asked = observer.JoinRandomRoom();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    observed = observer.InRoom();
  }
  // Same scheme as settledAt: the tick is 3 seconds ahead and the wait lasts 5. The observer is
  // serviced throughout, since its connection is only worked on inside Service.
  const double snapshotAt = service.ServerTimeSeconds() + 3.0;
  const auto waitUntil = Clock::now() + std::chrono::seconds(5);
  while (Clock::now() < waitUntil) {
    observer.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  for (Game& g : running) kill(g.pid, SIGTERM);
  int failed = 0;
  for (Game& g : running) {
    int status = 0;
    // Waiting for each game to end also means that its report is complete before Read opens it.
    waitpid(g.pid, &status, 0);
    // A game ended by the signal itself counts as failed; it has to handle SIGTERM and exit with
    // 0.
    failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const server::StatsSnapshot stats = service.Stats();

  std::vector<Report> reports;
  for (const Game& g : running) reports.push_back(Read(g.report));
  // The union of all devices' ticks, in order, since a device may lack some. The order is what
  // allows the break in the loop below.
  std::set<long long> ticks;
  for (const Report& r : reports) {
    for (const auto& [t, s] : r.byTick) ticks.insert(t);
  }

  // Drift of each character from where the master client has it, at the same tick.
  std::vector<double> drift;
  Agreement during;
  for (const long long t : ticks) {
    // settledAt - 8 is the moment the games were told to stop, so only ticks of real play are
    // counted here.
    if (t >= static_cast<long long>(settledAt) - 8) break;
    Compare(reports, t, during);
    const Sample* master = nullptr;
    for (const Report& r : reports) {
      const auto it = r.byTick.find(t);
      if (it != r.byTick.end() && it->second.master) master = &it->second;
    }
    if (!master) continue;
    for (const Report& r : reports) {
      const auto it = r.byTick.find(t);
      // The master client is not measured against itself, and positions from another room would
      // mean nothing.
      if (it == r.byTick.end() || &it->second == master || it->second.room != master->room) continue;
      // Both sides must be past their join. With joinedAt 15, ticks 15 to 17 are left out and 18
      // is the first one used.
      if (t < it->second.joinedAt + kJoinSettleTicks || t < master->joinedAt + kJoinSettleTicks) continue;
      for (const auto& [view, c] : it->second.characters) {
        const auto m = master->characters.find(view);
        // A character hidden on either side, or unknown to the master client, gives no distance
        // worth measuring.
        if (m == master->characters.end() || c[3] != 0.0 || m->second[3] != 0.0) continue;
        drift.push_back(std::hypot(c[0] - m->second[0], c[1] - m->second[1]));
      }
    }
  }
  Agreement settled;
  int settledDevices = 0;
  Compare(reports, static_cast<long long>(settledAt), settled, &settledDevices);
  Agreement snapshot;
  int snapshotDevices = 0;
  Compare(reports, static_cast<long long>(snapshotAt), snapshot, &snapshotDevices);

  std::printf("\nplayed %.1f minutes, %d games, %.0f %% loss each way; %d games exited badly\n", minutes, games,
              loss * 100.0, failed);
  std::printf("proxy: %llu datagrams forwarded, %llu lost\n", static_cast<unsigned long long>(proxy.Forwarded()),
              static_cast<unsigned long long>(proxy.Lost()));
  json summary;
  for (size_t i = 0; i < reports.size(); ++i) {
    const json& last = reports[i].last;
    const double seconds = last.value("gameSeconds", 0.0);
    const double up = seconds > 0 ? last.value("sent", 0.0) / seconds : 0.0;
    const double down = seconds > 0 ? last.value("received", 0.0) / seconds : 0.0;
    const std::vector<std::uint64_t>& rss = running[i].rssKiB;
    // The third sample, about two minutes after the first, is the base for memory growth, so that
    // start-up allocations do not look like a leak. Short runs fall back to the first sample, or
    // to 0 with none.
    const std::uint64_t early = rss.size() > 2 ? rss[2] : (rss.empty() ? 0 : rss.front());
    const std::uint64_t late = rss.empty() ? 0 : rss.back();
    std::printf("device %zu: %.0f s, %d rooms, up %.1f KB/s, down %.1f KB/s, refused %d, memory %llu -> %llu KiB\n",
                i + 1, seconds, last.value("rooms", 0), up / 1000.0, down / 1000.0, last.value("refused", 0),
                static_cast<unsigned long long>(early), static_cast<unsigned long long>(late));
    summary["devices"].push_back({{"gameSeconds", seconds}, {"rooms", last.value("rooms", 0)}, {"upBytesPerSecond", up},
                                  {"downBytesPerSecond", down}, {"refused", last.value("refused", 0)},
                                  {"rssKiB", rss}});
  }
  std::printf("drift from the master client (%zu samples): mean %.3f, median %.3f, p95 %.3f, p99 %.3f, max %.3f units\n",
              drift.size(), drift.empty() ? 0.0 : std::accumulate(drift.begin(), drift.end(), 0.0) / drift.size(),
              Percentile(drift, 0.5), Percentile(drift, 0.95), Percentile(drift, 0.99), Percentile(drift, 1.0));
  std::printf("during play: lives agreed at %d of %d ticks, scores at %d\n", during.livesAgree, during.ticks,
              during.scoresAgree);
  std::printf("settled after the end (%d devices in the room): lives %s, scores %s\n", settledDevices,
              settled.ticks && settled.livesAgree == settled.ticks ? "agree" : "DIFFER",
              settled.ticks && settled.scoresAgree == settled.ticks ? "agree" : "DIFFER");
  std::printf("after a new member's join%s (%d devices): lives %s, scores %s\n", observed ? "" : " (it did not join)",
              snapshotDevices, snapshot.ticks && snapshot.livesAgree == snapshot.ticks ? "agree" : "DIFFER",
              snapshot.ticks && snapshot.scoresAgree == snapshot.ticks ? "agree" : "DIFFER");
  std::printf("server: %llu bytes in, %llu bytes out\n", static_cast<unsigned long long>(stats.bytesIn),
              static_cast<unsigned long long>(stats.bytesOut));
  summary["drift"] = {{"samples", drift.size()}, {"median", Percentile(drift, 0.5)}, {"p95", Percentile(drift, 0.95)},
                      {"max", Percentile(drift, 1.0)}};
  summary["duringPlay"] = {{"ticks", during.ticks}, {"livesAgree", during.livesAgree}, {"scoresAgree", during.scoresAgree}};
  summary["settled"] = {{"devices", settledDevices}, {"ticks", settled.ticks}, {"livesAgree", settled.livesAgree},
                        {"scoresAgree", settled.scoresAgree}};
  summary["afterJoin"] = {{"devices", snapshotDevices}, {"ticks", snapshot.ticks}, {"livesAgree", snapshot.livesAgree},
                          {"scoresAgree", snapshot.scoresAgree}};
  std::ofstream(std::filesystem::path(outDir) / "summary.json") << summary.dump(2) << '\n';
  // Drift and the agreement during play are reported but do not decide the result. After the end
  // the lives must agree; after the join both lives and scores must.
  const bool agreed = settled.ticks > 0 && settled.livesAgree == settled.ticks && snapshot.ticks > 0 &&
                      snapshot.livesAgree == snapshot.ticks && snapshot.scoresAgree == snapshot.ticks;
  // 2 means that the run finished but a game exited badly or the tables differed; the early
  // returns use 1 for a run that could not start.
  return failed == 0 && agreed ? 0 : 2;
}
