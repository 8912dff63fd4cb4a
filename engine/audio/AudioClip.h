#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// How a sound file becomes a clip: decoded into memory at once (short
// effects, played many times) or read from the file while it plays (music
// tracks, minutes long).
enum class ClipLoading { Decode, Stream };

// A sound that audio players play. Immutable once made and shared by every
// player that holds it (std::shared_ptr<const AudioClip>), so a playlist can
// go away while its track still plays.
struct AudioClip {
  std::string name;
  int sampleRate = 44100;       // frames per second
  int channels = 1;             // 1 (mono) or 2 (stereo, interleaved)
  int64_t frameCount = 0;       // sample frames in the whole clip
  // Interleaved 16-bit samples of a decoded clip; empty when streamed or
  // when the backend only needs the clip's length (the silent backend).
  std::vector<int16_t> samples;
  // The file a streamed clip is read from while it plays; empty otherwise.
  std::filesystem::path streamFile;

  bool Streamed() const { return !streamFile.empty(); }
  double LengthSeconds() const { return sampleRate > 0 ? static_cast<double>(frameCount) / sampleRate : 0.0; }

  // A clip from samples made in memory (tests, tools).
  static std::shared_ptr<const AudioClip> FromSamples(std::string clipName, int rate, int channelCount,
                                                      std::vector<int16_t> interleaved) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(clipName);
    clip->sampleRate = rate;
    clip->channels = channelCount;
    clip->frameCount = channelCount > 0 ? static_cast<int64_t>(interleaved.size()) / channelCount : 0;
    clip->samples = std::move(interleaved);
    return clip;
  }
  // A silent clip of a given length with no samples: what the silent
  // backend plays, and what music tests use as tracks.
  static std::shared_ptr<const AudioClip> OfLength(std::string clipName, double seconds, int rate = 44100) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(clipName);
    clip->sampleRate = rate;
    clip->frameCount = static_cast<int64_t>(seconds * rate + 0.5);
    return clip;
  }
};

using ClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace engine
