#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Routine.h"
#include "engine/RuntimeInstance.h"
#include "engine/audio/AudioClip.h"
#include "game/audio/MusicPlaylist.h"
#include "game/audio/RepeatMode.h"

namespace engine {
class AudioSource;
}

namespace game {

// Plays the background music, one track after another, from the playlist a
// scene hands it, with fades at the start and end of each track and when the
// playlist changes. The first manager lives for the whole run, so the music
// runs on across scene loads; a later one removes its own entity. Its entity
// carries the audio player it plays through. Every wait is one frame, so the
// music goes on while the game is frozen; track fades follow the playback
// position, and the fade when stopping or changing playlist follows real
// time.
class MusicManager : public engine::Component {
 public:
  static inline engine::RuntimeInstance<MusicManager> Instance;

  float _volume = 0.0f;                      // target music volume, copied from the active playlist
  engine::Ref<MusicPlaylist> Playlist;       // may be empty, or gone once a newer playlist removed it
  bool Shuffle = false;
  RepeatMode Repeat = RepeatMode::Playlist;
  float FadeDuration = 0.0f;                 // seconds
  // Copied from the playlist; only consulted on creation, when it still
  // holds false, so the manager never starts playing on its own.
  bool PlayOnAwake = false;
  engine::Ref<engine::AudioSource> _source;  // the player on this entity
  int _counter = -1;                         // index of the current track, -1: none chosen yet

  // The player's momentary volume (during a fade it differs from _volume).
  float Volume() const;
  // Sets _volume and the player's volume.
  void SetVolume(float value);

  // Starts the list if a live playlist is assigned; what already runs is left alone.
  void Play();
  // Ends every routine, then fades out (real time) or stops at once.
  void Stop(bool fade);
  // Ends the current track; the list goes on with the next one.
  void Next();
  void ChangePlaylist(MusicPlaylist& list);
  void PlaySong(engine::ClipPtr song);
  // A uniform random index into the active track list.
  int GetNewTrack();

  engine::Routine ChangePlaylistE();
  engine::Routine StopWithFade();
  engine::Routine PlaySongE(engine::ClipPtr clip);
  engine::Routine PlayMusicList();
  engine::Routine FadeOut();
  engine::Routine FadeIn();

  void Awake() override;

 private:
  // The tracks of the active playlist. Shared with the playlist's clips, not
  // borrowed from its entity, which a newer playlist may remove while its
  // track still plays.
  std::vector<engine::ClipPtr> tracks_;
  engine::RoutineHandle listRoutine_;
  engine::RoutineHandle changeRoutine_;
};

}  // namespace game
