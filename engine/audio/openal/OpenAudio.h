#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class Runtime;
}

namespace engine::openal {

enum class AudioOutput {
  Device,  // the system's audio device
  // No device at all (a headless game): the sound runs silently, with the
  // real lengths of the sound files.
  Silent,
};

// Hands the runtime its sound: OpenAL Soft on an audio device (the default
// one, or the one named) or, when there is none (or Silent is asked for), the
// silent backend that keeps the same time. Never fails; logs one information
// line saying which. Call it before the first scene loads, so the scene
// finds its sounds.
void UseOpenAl(Runtime& runtime, AudioOutput output = AudioOutput::Device, const std::string& deviceName = {});

// Mixes a runtime's sound into memory instead of onto a device, as fast as
// the caller steps, for tools that render a match to a file. The mix is
// exactly what a device would play: same voices, mixer and fades.
class LoopbackMix {
 public:
  // Replaces the runtime's backend with a loopback one at `sampleRate`
  // (stereo, float samples). nullptr with the reason in `error` when
  // OpenAL Soft cannot mix to memory.
  static std::unique_ptr<LoopbackMix> Attach(Runtime& runtime, int sampleRate, std::string& error);

  // Mixes the next `frames` frames and appends them, left and right
  // interleaved, to `out`. Valid while the runtime keeps this backend.
  void Render(int frames, std::vector<float>& out);
  int SampleRate() const { return sampleRate_; }

 private:
  LoopbackMix(void* device, int sampleRate) : device_(device), sampleRate_(sampleRate) {}
  void* device_ = nullptr;  // the loopback ALCdevice, owned by the runtime's backend
  int sampleRate_ = 0;
};

}  // namespace engine::openal
