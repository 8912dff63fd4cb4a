#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/audio/AudioClip.h"

namespace engine {

// An audio player on an entity: what to play and how loud, as plain data.
// Play asks the runtime's audio system for a voice; the sound starts, with
// the volume and pitch the player holds at the end of the frame, when the
// frame's changes go to the device. IsPlaying and Time read where the voice
// was at the start of the frame (a sound started this frame reads playing,
// at its start position). A player that is disabled, deactivated or
// destroyed stops.
class AudioSource : public Component {
 public:
  ClipPtr clip;                // may be empty: Play then plays nothing
  float volume = 1.0f;         // 0..1, the player's own level
  float pitch = 1.0f;          // playback speed factor, 0.05..4 (higher is faster and higher)
  bool loop = false;
  bool playOnStart = true;     // plays before its first frame
  std::string outputGroup;     // the mixer group it plays through ("Music", "Effects"); empty: none
  // 0 is the most important. When every voice is taken, a new sound takes
  // the voice of the least important (highest number), oldest sound, never
  // one more important than itself.
  int priority = 128;

  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  // Seconds into the clip.
  float Time() const { return static_cast<float>(positionSeconds_); }
  // Moves playback within the clip (clamped to it); a stopped player starts
  // from there when it plays.
  void SetTime(float seconds);
  // The clip's length in seconds, 0 without a clip.
  float ClipLength() const { return clip ? static_cast<float>(clip->LengthSeconds()) : 0.0f; }

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class AudioSystem;

  int voice_ = -1;             // the voice the audio system gave it, -1 when none
  bool playing_ = false;
  double positionSeconds_ = 0.0;
  double startSeconds_ = 0.0;  // where the next Play starts (set by SetTime while stopped)
};

}  // namespace engine
