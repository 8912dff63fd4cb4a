#pragma once

#include <AL/al.h>
#include <AL/alc.h>

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/NullAudioBackend.h"

namespace engine {
class Log;
}

namespace engine::openal {

// Plays a runtime's sound with OpenAL Soft: a fixed pool of sources (the
// voices), decoded clips uploaded once into buffers, streamed clips read a
// few buffers ahead every frame. Each frame's changes are applied together
// (deferred updates), so a sound starts at the volume its frame gave it.
// Every call makes its own context current, so several runtimes may each
// hold one. If the device goes away mid-game (a headset unplugged) the
// backend logs it once and goes on silently with the same timing.
class OpenAlBackend final : public AudioBackend {
 public:
  static constexpr int kVoices = 32;
  // Streams keep kStreamBuffers x kStreamBufferFrames queued (about 0.75 s
  // at 44.1 kHz), so a frame that takes half a second does not starve them.
  static constexpr int kStreamBuffers = 4;
  static constexpr int kStreamBufferFrames = 8192;

  // Takes ownership of an open device and makes its context (with the given
  // zero-terminated attributes, or none) and voices. nullptr, with the device
  // closed and the reason in `error`, when it cannot.
  static std::unique_ptr<OpenAlBackend> Create(ALCdevice* device, const ALCint* contextAttributes,
                                               std::unique_ptr<ClipDecoder> decoder, Log& log, std::string& error);
  ~OpenAlBackend() override;
  OpenAlBackend(const OpenAlBackend&) = delete;
  OpenAlBackend& operator=(const OpenAlBackend&) = delete;

  std::string Description() const override;
  int VoiceCount() const override { return static_cast<int>(voices_.size()); }
  bool CanLoadClips() const override { return true; }
  std::shared_ptr<AudioClip> LoadClip(const std::filesystem::path& file, ClipLoading loading, std::string& error) override;

  void Update(float realSeconds) override;
  bool IsPlaying(int voice) const override;
  double Position(int voice) const override;

  void BeginChanges() override;
  void Start(int voice, ClipPtr clip, double fromSeconds, bool loop, float gain, float pitch) override;
  void Stop(int voice) override;
  void Seek(int voice, double seconds) override;
  void Set(int voice, float gain, float pitch, bool loop) override;
  void SetListenerGain(float gain) override;
  void EndChanges() override;

  ALCdevice* Device() const { return device_; }

 private:
  struct Queued {
    int64_t startFrame = 0;  // where in the clip the buffer begins
    int64_t frames = 0;
  };
  struct Voice {
    ALuint source = 0;
    ClipPtr clip;              // held while the voice plays it
    bool playing = false;      // as of the last Update
    double positionSeconds = 0.0;
    float gain = -1.0f;        // last values given to OpenAL (-1: none yet)
    float pitch = -1.0f;
    bool loop = false;
    // Streamed clips only.
    std::unique_ptr<ClipStream> stream;
    ALuint buffers[kStreamBuffers] = {};
    std::deque<Queued> queued;  // in the source's queue, oldest first
    int64_t nextFrame = 0;      // the next frame of the clip to read
    bool endOfClip = false;     // read to the end and not looping
  };
  struct ClipBuffer {
    std::weak_ptr<const AudioClip> clip;
    ALuint buffer = 0;
  };

  OpenAlBackend(ALCdevice* device, ALCcontext* context, std::unique_ptr<ClipDecoder> decoder, Log& log);
  bool Valid(int voice) const { return voice >= 0 && voice < static_cast<int>(voices_.size()); }
  void MakeCurrent() const;
  ALuint BufferFor(const ClipPtr& clip);
  void PurgeBuffers();
  void Halt(Voice& voice);
  bool QueueNext(Voice& voice, ALuint buffer);
  void FillStream(Voice& voice);
  void UpdateStream(Voice& voice);
  void CheckConnected();

  ALCdevice* device_ = nullptr;    // owned
  ALCcontext* context_ = nullptr;  // owned
  std::unique_ptr<ClipDecoder> decoder_;
  Log& log_;                       // the runtime's; outlives the backend
  std::vector<Voice> voices_;
  std::unordered_map<const AudioClip*, ClipBuffer> buffers_;
  std::vector<int16_t> scratch_;
  float listenerGain_ = -1.0f;
  bool deferredUpdates_ = false;
  bool directChannels_ = false;
  bool streamErrorLogged_ = false;
  // Set once the device is lost: from then on the voices keep time here.
  std::unique_ptr<NullAudioBackend> lost_;
};

}  // namespace engine::openal
