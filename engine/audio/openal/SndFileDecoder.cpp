/*
 * Turns sound files into clips through libsndfile, either decoded whole into 16-bit samples or
 * left on disk to be read while they play. Load opens the file, checks its header against the
 * decoder's limits and only then allocates; for a streamed clip it keeps just the header's figures
 * and the path. OpenStream reopens that path later and returns a reader that owns its own handle,
 * so each stream of a clip has its own read position.
 */
#include "engine/audio/openal/SndFileDecoder.h"

#include <sndfile.h>

#include <string>

namespace engine::openal {

namespace {

// Owns one open libsndfile handle.
class SndFile {
 public:
  SndFile() = default;
  SndFile(const SndFile&) = delete;
  SndFile& operator=(const SndFile&) = delete;
  ~SndFile() {
    if (file_) sf_close(file_);
  }

  bool Open(const std::filesystem::path& path, std::string& error) {
    file_ = sf_open(path.c_str(), SFM_READ, &info_);
    if (!file_) {
      // A failed open leaves no handle to ask, so the reason comes from libsndfile's global error,
      // which a null handle selects.
      error = sf_strerror(nullptr);
      return false;
    }
    return true;
  }
  // Checks what the header says before anything is allocated from it.
  bool Acceptable(double maxSeconds, std::string& error) const {
    if (info_.channels < 1 || info_.channels > SndFileDecoder::kMaxChannels) {
      error = std::to_string(info_.channels) + " channels (only mono and stereo play)";
      return false;
    }
    if (info_.samplerate < SndFileDecoder::kMinSampleRate || info_.samplerate > SndFileDecoder::kMaxSampleRate) {
      error = "a sample rate of " + std::to_string(info_.samplerate) + " Hz";
      return false;
    }
    // The rate check above has ruled out zero before this division. With a limit of 60 seconds, a
    // 48000 Hz file passes with up to 2880000 frames.
    if (info_.frames < 0 || static_cast<double>(info_.frames) / info_.samplerate > maxSeconds) {
      error = "longer than " + std::to_string(static_cast<int>(maxSeconds)) + " seconds";
      return false;
    }
    return true;
  }
  SNDFILE* get() const { return file_; }
  const SF_INFO& info() const { return info_; }

 private:
  SNDFILE* file_ = nullptr;
  SF_INFO info_{};
};

class SndFileStream final : public ClipStream {
 public:
  explicit SndFileStream(std::unique_ptr<SndFile> file) : file_(std::move(file)) {}
  int64_t Read(int16_t* out, int64_t frames) override {
    // Counts are in frames, so `out` needs room for frames times channels samples. An error and
    // the end of the file both come back as 0.
    const sf_count_t got = sf_readf_short(file_->get(), out, frames);
    return got > 0 ? got : 0;
  }
  // sf_seek returns the new position, or -1 on failure, so one comparison covers both.
  bool Seek(int64_t frame) override { return sf_seek(file_->get(), frame, SEEK_SET) == frame; }

 private:
  std::unique_ptr<SndFile> file_;
};

}  // namespace

std::shared_ptr<AudioClip> SndFileDecoder::Load(const std::filesystem::path& file, ClipLoading loading, std::string& error) {
  SndFile sound;
  if (!sound.Open(file, error)) return nullptr;
  const bool streamed = loading == ClipLoading::Stream;
  if (!sound.Acceptable(streamed ? kMaxStreamedSeconds : kMaxDecodedSeconds, error)) return nullptr;
  auto clip = std::make_shared<AudioClip>();
  clip->name = file.stem().string();
  clip->sampleRate = sound.info().samplerate;
  clip->channels = sound.info().channels;
  clip->frameCount = sound.info().frames;
  if (streamed) {
    clip->streamFile = file;
    return clip;
  }
  // Acceptable has bounded this product: 60 seconds at 192000 Hz in stereo is 23040000 samples,
  // about 46 MB.
  clip->samples.resize(static_cast<size_t>(clip->frameCount) * static_cast<size_t>(clip->channels));
  const sf_count_t got = sf_readf_short(sound.get(), clip->samples.data(), clip->frameCount);
  // Some encoders promise more frames in the header than the file holds.
  if (got < clip->frameCount) {
    clip->frameCount = got > 0 ? got : 0;
    clip->samples.resize(static_cast<size_t>(clip->frameCount) * static_cast<size_t>(clip->channels));
  }
  return clip;
}

std::unique_ptr<ClipStream> SndFileDecoder::OpenStream(const AudioClip& clip, std::string& error) {
  auto sound = std::make_unique<SndFile>();
  if (!sound->Open(clip.streamFile, error)) return nullptr;
  // The clip's format was fixed at load, and Read passes on samples without converting them, so a
  // file with another rate or channel count is refused.
  if (sound->info().channels != clip.channels || sound->info().samplerate != clip.sampleRate) {
    error = "the file changed since it was loaded";
    return nullptr;
  }
  return std::make_unique<SndFileStream>(std::move(sound));
}

}  // namespace engine::openal
