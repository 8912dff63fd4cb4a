#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace engine {

// Reads a clip's file a piece at a time while it plays.
class ClipStream {
 public:
  virtual ~ClipStream() = default;
  // Reads up to `frames` interleaved frames into `out`; the number read, 0
  // at the end of the file or on a read error.
  virtual int64_t Read(int16_t* out, int64_t frames) = 0;
  // Moves to a frame of the clip; false when the file cannot seek there.
  virtual bool Seek(int64_t frame) = 0;
};

// Turns sound files into clips. Files are outside input: a decoder refuses
// what it cannot play safely (unknown formats, more than two channels,
// absurd lengths) with a reason.
class ClipDecoder {
 public:
  virtual ~ClipDecoder() = default;
  // A clip with its samples (Decode) or with only its length and the file to
  // stream from (Stream); nullptr with the reason in `error`.
  virtual std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, ClipLoading loading, std::string& error) = 0;
  // Opens a streamed clip's file for reading from its start; nullptr with
  // the reason in `error` (the file went away or changed format).
  virtual std::unique_ptr<ClipStream> OpenStream(const AudioClip& clip, std::string& error) = 0;
};

// Plays the sound of a runtime on a fixed set of voices, numbered from 0.
// The runtime's audio system decides which player gets which voice and tells
// the backend twice a frame: at the start, Update with the real time that
// passed, after which IsPlaying and Position tell where each voice is; at the
// end, one batch of changes between BeginChanges and EndChanges. Main thread
// only.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;

  // A few words for the log: which device plays, or that nothing does.
  virtual std::string Description() const = 0;
  // How many sounds can play at once (at least 1).
  virtual int VoiceCount() const = 0;
  // Whether LoadClip can load files at all; without it the runtime has no
  // sounds, and says nothing about it.
  virtual bool CanLoadClips() const = 0;
  // nullptr with the reason in `error` when the file cannot be played.
  virtual std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, ClipLoading loading, std::string& error) = 0;

  virtual void Update(float realSeconds) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  // Seconds into the clip the voice plays.
  virtual double Position(int voice) const = 0;

  virtual void BeginChanges() {}
  // Plays a clip on a voice from a position, replacing what it played. The
  // clip stays alive for as long as the voice holds it.
  virtual void Start(int voice, ClipPtr clip, double fromSeconds, bool loop, float gain, float pitch) = 0;
  virtual void Stop(int voice) = 0;
  virtual void Seek(int voice, double seconds) = 0;
  // Gain is linear (1 = the clip's own level, above 1 louder); pitch is the
  // playback speed factor. Called every frame for every voice in use, so a
  // backend skips what did not change.
  virtual void Set(int voice, float gain, float pitch, bool loop) = 0;
  // The listener's volume, 0..1, applied on top of every voice.
  virtual void SetListenerGain(float gain) = 0;
  virtual void EndChanges() {}
};

}  // namespace engine
