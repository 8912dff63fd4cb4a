#pragma once

#include <vector>

#include "tools/compose/Score.h"

namespace compose {

// The game's music: two menu tracks, three arena tracks and the end-of-match
// jingle, named after their files.
std::vector<Song> AllSongs();

}  // namespace compose
