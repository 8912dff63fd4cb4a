/*
 * Starts the online arena and can also play it with no window. The start functions pick between
 * hosting, a named server and a search, then load the arena scene. The headless player builds its
 * own runtime, calls the same start function, and then steps frame after frame at real-time pace:
 * it presses the button, goes back online from the menu, and appends what it sees to a report.
 * Signal handlers only raise flags, which that loop reads once per frame. Byte totals are carried
 * across connections, because the session's own counters cover just the current one.
 */
#include "game/content/OnlinePlay.h"

#include <csignal>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/Paths.h"
#include "engine/Preferences.h"
#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "game/content/Content.h"
#include "game/content/LocalRoomService.h"
#include "game/online/DeathManagerOnline.h"
#include "game/online/PlayerControlButtonOnline.h"
#include "game/online/PlayerMovementOnline.h"
#include "game/online/ReturnToMenuText.h"
#include "services/net/NetworkView.h"
#include "services/net/RoomSession.h"

namespace game::content {

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
// A player presses like a bot flips: a first press 3 to 8 s in, then every 1 to 6 s.
constexpr float kFirstPressMinSeconds = 3.0f;
constexpr float kFirstPressMaxSeconds = 8.0f;
constexpr float kNextPressMinSeconds = 1.0f;
constexpr float kNextPressMaxSeconds = 6.0f;
// Back in the menu, a player takes a moment before going online again.
constexpr double kBackOnlineSeconds = 3.0;  // real time

// The handlers below do nothing but set these flags, since very little else may be done inside a
// signal handler. The frame loop acts on them after the handler has returned.
volatile std::sig_atomic_t windDownAsked = 0;
volatile std::sig_atomic_t stopAsked = 0;

void OnWindDown(int) { windDownAsked = 1; }
void OnStop(int) { stopAsked = 1; }

// The second number in statm is the resident size in pages, so 25600 pages give 102400 KiB. A file
// that can't be opened or parsed gives 0, which the report shows as a plain value.
std::uint64_t ResidentKiB() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (!statm) return 0;
  unsigned long size = 0;
  unsigned long resident = 0;
  const int read = std::fscanf(statm, "%lu %lu", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * 4 : 0;  // pages of 4 KiB
}

}  // namespace

std::optional<std::pair<std::string, std::uint16_t>> ParseServerAddress(std::string_view text) {
  // The last colon splits the text, so a host may hold colons itself: "::1:7000" gives "::1" and
  // 7000. An empty host or an empty port is turned down here.
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 >= text.size()) return std::nullopt;
  const std::string_view portText = text.substr(colon + 1);
  unsigned port = 0;
  // The parse must use up the whole port text: "7000x" stops early and fails the end check, while
  // a sign, a space or a number too large for unsigned fails in ec or at the end.
  const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
  if (ec != std::errc{} || end != portText.data() + portText.size() || port == 0 || port > 65535) return std::nullopt;
  return std::make_pair(std::string(text.substr(0, colon)), static_cast<std::uint16_t>(port));
}

bool StartOnlinePlay(engine::Runtime& runtime, const OnlineOptions& options) {
  engine::Runtime::Scope scope(runtime);
  LocalRoomService& service = LocalRoomService::Ensure(runtime);
  const std::string setting = runtime.preferences().GetString(kOnlineServerKey, "");
  // The option wins over the saved setting, and a request to host wins over both, so a malformed
  // address goes unnoticed when hosting.
  const std::string& named = options.server.empty() ? setting : options.server;
  if (options.host) {
    service.Host();
  } else if (!named.empty()) {
    const auto address = ParseServerAddress(named);
    if (!address) {
      runtime.log().Error("the room service address \"" + named + "\" is not HOST:PORT");
      return false;
    }
    service.UseServer(address->first, address->second);
  } else {
    service.FindOrHost();
  }
  return runtime.LoadScene(OnlineSceneName(kOnlineArena));
}

bool StartOnlinePlay(engine::Runtime& runtime) {
  engine::Runtime::Scope scope(runtime);
  // A copy, so the options passed on don't alias the service that the other overload is about to
  // change.
  const OnlineOptions options = LocalRoomService::Ensure(runtime).startOptions;
  return StartOnlinePlay(runtime, options);
}

int PlayHeadlessOnline(const HeadlessOnlineSetup& setup) {
  engine::Runtime runtime;
  runtime.log().OpenFile(engine::DefaultDataDirectory() / "gravitag.log");
  runtime.SetPreferences(engine::OpenPreferenceStore(setup.prefsPath, runtime.log()));
  runtime.random().Seed(setup.seed);
  // The menu too: a player out of lives goes back to it, as in the window.
  RegisterScenes(runtime);
  std::ofstream report;
  if (!setup.reportPath.empty()) {
    report.open(setup.reportPath, std::ios::out | std::ios::trunc);
    // Checked before going online, so a path that can't be written ends the run before any room is
    // joined.
    if (!report) {
      std::fprintf(stderr, "cannot write the report to %s\n", setup.reportPath.c_str());
      return 1;
    }
  }
  if (!StartOnlinePlay(runtime, setup.online)) return 1;
  // Installed once the start has succeeded; until then SIGINT and SIGTERM keep the handling they
  // had.
  std::signal(SIGUSR1, OnWindDown);
  std::signal(SIGINT, OnStop);
  std::signal(SIGTERM, OnStop);

  const std::string onlineScene = OnlineSceneName(kOnlineArena);
  double nextPress = runtime.random().Range(kFirstPressMinSeconds, kFirstPressMaxSeconds);
  double backOnlineAt = -1.0;
  bool windingDown = false;
  // No server second is -1, so the first sample taken in second 0 still gets its line.
  long long lastSampleSecond = -1;
  // Bytes of connections that have ended; the session counts the current one.
  std::uint64_t sentBefore = 0;
  std::uint64_t receivedBefore = 0;
  std::uint64_t lastSent = 0;
  std::uint64_t lastReceived = 0;
  int rooms = 0;
  bool wasInRoom = false;

  auto clock = std::chrono::steady_clock::now();
  while (!stopAsked && (setup.gameSeconds <= 0.0 || runtime.time().GameTime() < setup.gameSeconds)) {
    runtime.Step(static_cast<float>(kFrameSeconds));
    // The deadline moves by exactly one frame from the previous deadline, not from the present
    // time, so sleeping a little too long doesn't add up to drift.
    clock += std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(kFrameSeconds));
    std::this_thread::sleep_until(clock);
    // A lag of up to a second is made up by frames that don't sleep: half a second takes about 30
    // of them. Beyond that the lost time is dropped, which avoids a long burst of hurried steps.
    if (std::chrono::steady_clock::now() > clock + std::chrono::seconds(1)) clock = std::chrono::steady_clock::now();

    engine::Runtime::Scope scope(runtime);
    net::RoomSession* session = net::RoomSession::instance.get();
    const double now = runtime.time().GameTime();
    const bool online = runtime.ActiveSceneName() == onlineScene;

    if (windDownAsked && !windingDown) {
      // The match ends here and this device stays in the room to be compared,
      // out of lives or not.
      windingDown = true;
      // Runs at most once, because windingDown is never cleared. If the signal comes while in the
      // menu there is no match to end, and the flag keeps the device there.
      if (DeathManagerOnline* match = DeathManagerOnline::instance.get(); match && online) match->EndGame();
    }
    if (windingDown && online) {
      // Done in every frame of the wind-down, so a countdown that turns up later is stopped too.
      // It is marked as started as well as halted.
      if (ReturnToMenuText* countdown = runtime.FindFirst<ReturnToMenuText>()) {
        countdown->countdownStarted = true;
        countdown->StopAllRoutines();
      }
    }
    if (online && !windingDown && now >= nextPress) {
      if (PlayerControlButtonOnline* button = runtime.FindFirst<PlayerControlButtonOnline>()) {
        if (button->myButton) button->myButton->Press();
      }
      // Drawn again even when no button was found, so a missing button costs one turn. At game
      // time 10.0 a draw of 2.5 puts the next press at 12.5.
      nextPress = now + runtime.random().Range(kNextPressMinSeconds, kNextPressMaxSeconds);
    }
    if (!online && !windingDown) {
      // Back in the menu: after a moment, online again.
      if (backOnlineAt < 0.0) backOnlineAt = runtime.time().RealTime() + kBackOnlineSeconds;
      if (runtime.time().RealTime() >= backOnlineAt) {
        backOnlineAt = -1.0;
        if (!StartOnlinePlay(runtime, setup.online)) return 1;
      }
    }

    // The last readings are kept while there is no session, so the drop to a new session's lower
    // counters is still noticed.
    if (!session) continue;
    const std::uint64_t sent = session->BytesSent();
    const std::uint64_t received = session->BytesReceived();
    // If the last reading was 5000 and the new one is 200, 5000 moves into sentBefore and the
    // reported total becomes 5200.
    if (sent < lastSent) sentBefore += lastSent;  // a new connection counts from 0
    if (received < lastReceived) receivedBefore += lastReceived;
    lastSent = sent;
    lastReceived = received;
    const bool inRoom = session->InRoom();
    // Counts the change from outside to inside, so many frames in one room add one.
    if (inRoom && !wasInRoom) ++rooms;
    wasInRoom = inRoom;

    // Sampling follows the server's clock, not this device's: readings at 12.98 and 13.01 fall in
    // different seconds and give two lines.
    const long long second = static_cast<long long>(std::floor(session->ServerTime()));
    if (!report || !inRoom || second == lastSampleSecond) continue;
    lastSampleSecond = second;
    DeathManagerOnline* match = DeathManagerOnline::instance.get();
    nlohmann::ordered_json line;
    line["t"] = second;
    line["game"] = std::round(now * 1000.0) / 1000.0;
    line["room"] = session->client()->RoomName();
    line["actor"] = session->LocalActor();
    line["master"] = session->IsMasterClient();
    line["lives"] = match ? match->livesLeft : std::vector<int>{};
    line["scores"] = match ? match->playerScores : std::vector<int>{};
    nlohmann::ordered_json characters = nlohmann::ordered_json::object();
    for (const PlayerMovementOnline* c : runtime.FindAll<PlayerMovementOnline>()) {
      const net::NetworkView* view = c->View();
      // The view id is the key of the entry, so a character whose view isn't bound yet is left
      // out.
      if (!view || !view->IsBound()) continue;
      const engine::Vec3 p = c->transform().Position();
      const auto millis = [](float v) { return std::round(static_cast<double>(v) * 1000.0) / 1000.0; };
      characters[std::to_string(view->viewId)] = {millis(p.x), millis(p.y), c->playerID, c->IsHidden() || c->isDead};
    }
    line["characters"] = characters;
    line["sent"] = sentBefore + sent;
    line["received"] = receivedBefore + received;
    line["refused"] = session->RefusedMessages();
    line["rssKiB"] = ResidentKiB();
    report << line.dump() << '\n';
    // Flushed line by line, so the report can be followed during the run and a killed process
    // leaves its earlier samples behind.
    report.flush();
  }

  // The loop's scope ended with its last pass, so the summary needs its own and looks the session
  // up again.
  engine::Runtime::Scope scope(runtime);
  net::RoomSession* session = net::RoomSession::instance.get();
  if (report) {
    nlohmann::ordered_json last;
    last["final"] = true;
    last["gameSeconds"] = std::round(runtime.time().GameTime() * 1000.0) / 1000.0;
    last["rooms"] = rooms;
    last["sent"] = sentBefore + (session ? session->BytesSent() : 0);
    last["received"] = receivedBefore + (session ? session->BytesReceived() : 0);
    last["refused"] = session ? session->RefusedMessages() : 0;
    last["rssKiB"] = ResidentKiB();
    report << last.dump() << '\n';
  }
  return 0;
}

}  // namespace game::content
