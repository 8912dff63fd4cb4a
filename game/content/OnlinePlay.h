#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "game/content/LocalRoomService.h"

namespace engine {
class Runtime;
}

namespace game::content {

// The preference naming a gravitag-server as "HOST:PORT"; empty or missing:
// find one on the local network or host one.
inline constexpr const char* kOnlineServerKey = "OnlineServer";


// "HOST:PORT" with a port of 1 to 65535; nothing for anything else.
std::optional<std::pair<std::string, std::uint16_t>> ParseServerAddress(std::string_view text);

// Finds or starts the room service as the options, then the setting, say,
// and loads the online arena at the end of the frame. False, with an error
// line, for a bad server address.
bool StartOnlinePlay(engine::Runtime& runtime, const OnlineOptions& options);
// The same with the options the game was started with (kept in the
// runtime's LocalRoomService): the menu's online entry.
bool StartOnlinePlay(engine::Runtime& runtime);

struct HeadlessOnlineSetup {
  OnlineOptions online;
  std::uint64_t seed = 1;
  std::optional<std::filesystem::path> prefsPath;
  double gameSeconds = 0.0;       // stop after this much game time; 0 plays on
  std::string reportPath;         // JSON lines of what this device sees; empty: none
};

// Plays online without a window, in real time, pressing this device's
// button at random like a bot, and goes online again after each return to
// the menu. SIGUSR1 ends the match here and stops pressing and going back
// online, and keeps the device in its room; SIGINT or SIGTERM ends the run.
// Returns the process exit code.
int PlayHeadlessOnline(const HeadlessOnlineSetup& setup);

}  // namespace game::content
