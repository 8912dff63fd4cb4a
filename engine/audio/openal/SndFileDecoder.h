#pragma once

#include "engine/audio/AudioBackend.h"

namespace engine::openal {

// Reads sound files with libsndfile (OGG Vorbis, WAV, FLAC, ...). Files are
// outside input: only mono and stereo files of a sane rate and length are
// accepted, so a broken or hostile file cannot make the game allocate
// without bound.
class SndFileDecoder final : public ClipDecoder {
 public:
  static constexpr int kMaxChannels = 2;
  static constexpr int kMinSampleRate = 8000;
  static constexpr int kMaxSampleRate = 192000;
  // A decoded clip longer than this is refused: effects are short, music is
  // streamed.
  static constexpr double kMaxDecodedSeconds = 60.0;
  // A streamed clip longer than this is refused as a broken header.
  static constexpr double kMaxStreamedSeconds = 3600.0;

  std::shared_ptr<AudioClip> Load(const std::filesystem::path& file, ClipLoading loading, std::string& error) override;
  std::unique_ptr<ClipStream> OpenStream(const AudioClip& clip, std::string& error) override;
};

}  // namespace engine::openal
