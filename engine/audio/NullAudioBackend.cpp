/*
 * Simulates playback as bookkeeping in a fixed vector of voices. Start fills a voice, Update
 * advances its position by the elapsed time, and Stop resets it to its defaults. IsPlaying and
 * Position read the same records back, so an ended sound shows only after the Update that carried
 * it past its length. Voice numbers outside the vector are ignored by the setters and read as not
 * playing or zero.
 */
#include "engine/audio/NullAudioBackend.h"

#include <algorithm>
#include <cmath>

namespace engine {

// At least one voice is made even when voiceCount is zero or negative.
NullAudioBackend::NullAudioBackend(std::unique_ptr<ClipDecoder> decoder, int voiceCount)
    : decoder_(std::move(decoder)), voices_(static_cast<size_t>(std::max(voiceCount, 1))) {}

std::shared_ptr<AudioClip> NullAudioBackend::LoadClip(const std::filesystem::path& file, ClipLoading /*loading*/,
                                                      std::string& error) {
  if (!decoder_) {
    error = "no decoder";
    return nullptr;
  }
  // Only the length matters here: a streamed load reads the header alone.
  return decoder_->Load(file, ClipLoading::Stream, error);
}

void NullAudioBackend::Update(float realSeconds) {
  // Written as a negated comparison so that NaN is turned away along with zero and negative time.
  if (!(realSeconds > 0.0f)) return;
  for (Voice& v : voices_) {
    if (!v.playing) continue;
    const double length = v.clip ? v.clip->LengthSeconds() : 0.0;
    v.positionSeconds += static_cast<double>(realSeconds) * v.pitch;
    if (v.positionSeconds < length) continue;
    if (v.loop && length > 0.0) {
      // Keeps the overshoot so the loop stays in time: a 2 s clip at 1.9 s that advances 0.5 s
      // reaches 2.4 and wraps to 0.4.
      v.positionSeconds = std::fmod(v.positionSeconds, length);
    } else {
      v.playing = false;
      v.positionSeconds = 0.0;
      v.clip.reset();
    }
  }
}

bool NullAudioBackend::IsPlaying(int voice) const { return Valid(voice) && voices_[static_cast<size_t>(voice)].playing; }

double NullAudioBackend::Position(int voice) const {
  return Valid(voice) ? voices_[static_cast<size_t>(voice)].positionSeconds : 0.0;
}

void NullAudioBackend::Start(int voice, ClipPtr clip, double fromSeconds, bool loop, float gain, float pitch) {
  if (!Valid(voice)) return;
  Voice& v = voices_[static_cast<size_t>(voice)];
  v.clip = std::move(clip);
  v.positionSeconds = std::max(0.0, fromSeconds);
  v.loop = loop;
  v.gain = gain;
  v.pitch = pitch;
  // A null clip leaves the voice idle.
  v.playing = v.clip != nullptr;
}

void NullAudioBackend::Stop(int voice) {
  if (!Valid(voice)) return;
  voices_[static_cast<size_t>(voice)] = Voice{};
}

void NullAudioBackend::Seek(int voice, double seconds) {
  if (Valid(voice)) voices_[static_cast<size_t>(voice)].positionSeconds = std::max(0.0, seconds);
}

void NullAudioBackend::Set(int voice, float gain, float pitch, bool loop) {
  if (!Valid(voice)) return;
  Voice& v = voices_[static_cast<size_t>(voice)];
  v.gain = gain;
  v.pitch = pitch;
  v.loop = loop;
}

float NullAudioBackend::Gain(int voice) const { return Valid(voice) ? voices_[static_cast<size_t>(voice)].gain : 0.0f; }

float NullAudioBackend::Pitch(int voice) const { return Valid(voice) ? voices_[static_cast<size_t>(voice)].pitch : 0.0f; }

}  // namespace engine
