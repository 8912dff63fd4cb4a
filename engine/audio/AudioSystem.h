#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Ref.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace engine {

class AudioSource;
class Log;

// The sound of one runtime: the backend that plays it, the mixer, the
// listener's volume, the clips loaded so far and the pool of voices that
// audio players share. Owned by the runtime and reached through it
// (runtime.audio()); a new runtime plays silently (NullAudioBackend without
// a decoder) until the application hands it a backend.
//
// The pool: each playing player holds one voice. When every voice is taken,
// a new sound takes the voice of the least important, oldest sound that is
// not more important than itself, so the music is never cut for an effect
// and ten characters flipping at once each get their own voice.
class AudioSystem {
 public:
  explicit AudioSystem(Log& log);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Replaces the backend (nullptr: silent, without a decoder). Every sound
  // stops, and clips loaded through the old backend are forgotten.
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }

  AudioMixer& mixer() { return mixer_; }
  const AudioMixer& mixer() const { return mixer_; }

  // The global listener volume, 0 (silent) to 1.
  float ListenerVolume() const { return listenerVolume_; }
  void SetListenerVolume(float volume);

  // Whether sound files can be loaded at all. A runtime that cannot has no
  // sounds: LoadClip returns nullptr and logs nothing.
  bool CanLoadClips() const { return backend_->CanLoadClips(); }
  // The clip of a file, loaded once per runtime and shared; nullptr when it
  // cannot be loaded (an error line the first time).
  ClipPtr LoadClip(const std::filesystem::path& file, ClipLoading loading = ClipLoading::Decode);

  // The runtime's frame: Update at the start with the real time that passed,
  // Flush at the end.
  void Update(float realSeconds);
  void Flush();

  // For AudioSource.
  void Play(AudioSource& source);
  void Stop(AudioSource& source);
  void Seek(AudioSource& source, double seconds);

  int VoiceCount() const { return static_cast<int>(voices_.size()); }
  int VoicesInUse() const;

 private:
  struct Voice {
    Ref<AudioSource> owner;      // empty when free; never owning
    ClipPtr clip;
    uint64_t startOrder = 0;
    int priority = 128;
    bool startPending = false;   // start at the next Flush
    bool stopPending = false;    // stop at the next Flush
    bool seekPending = false;
    double fromSeconds = 0.0;    // where a pending start or seek goes
  };
  int AcquireVoice(int priority);
  void Release(AudioSource& source, Voice& voice);
  void ResizeVoices();

  Log& log_;  // the runtime's; outlives this
  std::unique_ptr<AudioBackend> backend_;
  AudioMixer mixer_;
  float listenerVolume_ = 1.0f;
  std::vector<Voice> voices_;
  uint64_t nextStartOrder_ = 1;
  std::unordered_map<std::string, ClipPtr> clips_;  // by file path; nullptr marks a file that failed
};

}  // namespace engine
