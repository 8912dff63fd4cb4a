#pragma once

#include <memory>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

// Plays nothing, yet keeps time exactly as a device would: every voice moves
// through its clip by the real time that passes (times its pitch), loops or
// ends. So the music logic runs the same without a sound device (tests, CI,
// a server, a headless game). With a decoder it reads the lengths of real
// sound files (only their headers); without one it loads nothing.
class NullAudioBackend final : public AudioBackend {
 public:
  static constexpr int kVoices = 32;

  explicit NullAudioBackend(std::unique_ptr<ClipDecoder> decoder = nullptr, int voiceCount = kVoices);

  std::string Description() const override { return "silent"; }
  int VoiceCount() const override { return static_cast<int>(voices_.size()); }
  bool CanLoadClips() const override { return decoder_ != nullptr; }
  std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, ClipLoading loading, std::string& error) override;

  void Update(float realSeconds) override;
  bool IsPlaying(int voice) const override;
  double Position(int voice) const override;

  void Start(int voice, ClipPtr clip, double fromSeconds, bool loop, float gain, float pitch) override;
  void Stop(int voice) override;
  void Seek(int voice, double seconds) override;
  void Set(int voice, float gain, float pitch, bool loop) override;
  void SetListenerGain(float gain) override { listenerGain_ = gain; }

  // What a device would have been asked to do, for tests.
  float Gain(int voice) const;
  float Pitch(int voice) const;
  float ListenerGain() const { return listenerGain_; }

 private:
  struct Voice {
    ClipPtr clip;
    double positionSeconds = 0.0;
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playing = false;
  };
  bool Valid(int voice) const { return voice >= 0 && voice < static_cast<int>(voices_.size()); }

  std::unique_ptr<ClipDecoder> decoder_;  // may be empty
  std::vector<Voice> voices_;
  float listenerGain_ = 1.0f;
};

}  // namespace engine
