#pragma once

#include <filesystem>

namespace engine {

// Where the game keeps what it writes about itself: the log file and
// analytics lines. $XDG_DATA_HOME/gravitag, else ~/.local/share/gravitag.
// Only computed; whoever writes there creates it.
std::filesystem::path DefaultDataDirectory();

// Where the game's own files are (sounds, arenas): $GRAVITAG_ASSETS when it
// is an absolute path, else the assets folder of the source tree the game
// was built from. Only computed.
std::filesystem::path AssetDirectory();

// Where the user's choices live: the preference store.
// $XDG_CONFIG_HOME/gravitag, else ~/.config/gravitag. Only computed.
std::filesystem::path DefaultConfigDirectory();

// The folder of the running program, or an empty path when the system does
// not tell.
std::filesystem::path ExecutableDirectory();

}  // namespace engine
