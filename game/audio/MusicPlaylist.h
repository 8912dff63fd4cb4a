#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"
#include "game/audio/RepeatMode.h"

namespace game {

// A scene's music: when it starts it hands itself to the music manager,
// which fades out whatever plays and starts this list. It survives the next
// scene load, and removes every other playlist entity, so at most one lives
// at a time: the one that started last. The match controller's game-over
// playlist is one of these on an entity the controller activates.
class MusicPlaylist : public engine::Component {
 public:
  bool ActivateOnAwake = true;               // hand over before the first frame
  std::vector<engine::ClipPtr> MusicList;    // the tracks, in playing order
  float volume = 1.0f;                       // 0..1, the music volume while this list plays
  bool Shuffle = false;
  RepeatMode Repeat = RepeatMode::Playlist;
  bool PlayOnAwake = false;                  // copied into the manager, where it has no effect
  // Seconds of the fade-in at a track's start, of the fade-out at its end
  // and of the fade when stopping or changing playlist; 0 or less: no fades.
  float FadeDuration = 0.0f;

  void Start() override;
};

}  // namespace game
