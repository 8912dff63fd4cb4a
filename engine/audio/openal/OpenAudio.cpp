/*
 * Chooses and installs the audio backend of a runtime. UseOpenAl tries a real device and falls
 * back to a silent backend with one log line, so the runtime gets a backend either way.
 * LoopbackMix::Attach installs an OpenAL backend on a loopback device instead, whose mix is
 * produced only when Render asks for it. In both paths OpenAlBackend::Create takes over the opened
 * device, and the audio system then owns the backend.
 */
#define AL_ALEXT_PROTOTYPES
#include "engine/audio/openal/OpenAudio.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "engine/Runtime.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/audio/openal/OpenAlBackend.h"
#include "engine/audio/openal/SndFileDecoder.h"

namespace engine::openal {

namespace {

// While a device is probed, the sound libraries underneath OpenAL Soft
// print their own complaints to standard error when there is no sound card
// (a server, CI); the game says it in one line of its own instead. Anyone
// who sets ALSOFT_LOGLEVEL to look into a sound problem sees everything.
class QuietStandardError {
 public:
  // Redirects the descriptor itself, so the whole process loses its standard error for as long as
  // this object lives.
  QuietStandardError() {
    if (std::getenv("ALSOFT_LOGLEVEL") != nullptr) return;
    // Text buffered earlier still belongs on the real standard error, so it goes out before the
    // switch.
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // If either descriptor is missing nothing is redirected; a saved copy is still closed by the
    // destructor.
    if (saved_ < 0 || devNull < 0) {
      if (devNull >= 0) close(devNull);
      return;
    }
    dup2(devNull, STDERR_FILENO);
    close(devNull);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    // Flushed before the restore, so text buffered during the probe goes to /dev/null too.
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

// Given a decoder so that clips still load with their real lengths and end or loop on time.
std::unique_ptr<AudioBackend> Silent() {
  return std::make_unique<NullAudioBackend>(std::make_unique<SndFileDecoder>());
}

}  // namespace

void UseOpenAl(Runtime& runtime, AudioOutput output, const std::string& deviceName) {
  Log& log = runtime.log();
  if (output == AudioOutput::Silent) {
    runtime.audio().SetBackend(Silent());
    log.Info("sound: off (headless), the game runs silent");
    return;
  }
  ALCdevice* device = nullptr;
  {
    // Scoped to the open call alone, so standard error is back before anything else runs.
    QuietStandardError quiet;
    device = alcOpenDevice(deviceName.empty() ? nullptr : deviceName.c_str());
  }
  // Stands when no device opened; Create replaces it with its own reason when it fails.
  std::string error = "none could be opened";
  std::unique_ptr<OpenAlBackend> backend;
  if (device) backend = OpenAlBackend::Create(device, nullptr, std::make_unique<SndFileDecoder>(), log, error);
  if (!backend) {
    runtime.audio().SetBackend(Silent());
    log.Info("sound: no audio device (" + error + "), the game runs silent");
    return;
  }
  // Read before the move below, which leaves backend empty.
  log.Info("sound: " + backend->Description());
  runtime.audio().SetBackend(std::move(backend));
}

std::unique_ptr<LoopbackMix> LoopbackMix::Attach(Runtime& runtime, int sampleRate, std::string& error) {
  if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
    error = "OpenAL Soft has no loopback mixing";
    return nullptr;
  }
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) {
    error = "no loopback device";
    return nullptr;
  }
  if (alcIsRenderFormatSupportedSOFT(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT) != ALC_TRUE) {
    alcCloseDevice(device);
    error = "no float stereo mix at " + std::to_string(sampleRate) + " Hz";
    return nullptr;
  }
  // Without the output limiter: the raw mix, so a mix that would clip shows.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,   ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,            sampleRate,      ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                               0};
  auto backend = OpenAlBackend::Create(device, attributes, std::make_unique<SndFileDecoder>(), runtime.log(), error);
  // Create has already closed the device on failure, so closing it here would do so twice.
  if (!backend) return nullptr;
  runtime.audio().SetBackend(std::move(backend));
  // Keeps only a plain pointer to a device that the installed backend closes, so Render may be
  // called only while that backend is in place.
  return std::unique_ptr<LoopbackMix>(new LoopbackMix(device, sampleRate));
}

// Appends to out, leaving earlier samples alone, with two interleaved floats per frame: 480 frames
// add 960 values.
void LoopbackMix::Render(int frames, std::vector<float>& out) {
  if (frames <= 0) return;
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(frames) * 2);
  alcRenderSamplesSOFT(static_cast<ALCdevice*>(device_), out.data() + at, frames);
}

}  // namespace engine::openal
