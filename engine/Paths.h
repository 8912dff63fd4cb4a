#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace engine {

// Where the game keeps what it writes about itself: the log file and
// analytics lines. $XDG_DATA_HOME/gravitag, else ~/.local/share/gravitag.
// Only computed; whoever writes there creates it.
std::filesystem::path DefaultDataDirectory();

// Where the game's own files (sounds, arenas, the phones' page) are looked
// for, in order: $GRAVITAG_ASSETS when it is an absolute path, "assets" next
// to the program, the installed "share/gravitag/assets" beside the program's
// "bin" folder, then the assets folder of the source tree the game was built
// from. Only computed; they need not exist.
std::vector<std::filesystem::path> AssetDirectoryCandidates();
// The first candidate that holds `relative` (a file or a folder, such as
// "arenas" or "audio/sfx/flip.ogg"), joined with it; nothing when none does.
std::optional<std::filesystem::path> FindAsset(const std::filesystem::path& relative);
// The first candidate that is a folder, else the source tree's.
std::filesystem::path AssetDirectory();

// Where the user's choices live: the preference store.
// $XDG_CONFIG_HOME/gravitag, else ~/.config/gravitag. Only computed.
std::filesystem::path DefaultConfigDirectory();

// The folder of the running program, or an empty path when the system does
// not tell.
std::filesystem::path ExecutableDirectory();

}  // namespace engine
