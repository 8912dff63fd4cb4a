#pragma once

namespace game {

// What the music manager does after a track, stored as its number.
enum class RepeatMode {
  Playlist = 0,  // after the last track the list starts again with the first
  Track = 1,     // the same track again and again
  None = 2,      // the list once; after the last track the music stops
};

}  // namespace game
