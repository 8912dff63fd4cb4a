/*
 * Takes a stereo mix to its final length and loudness, measures it and writes it to disk. The
 * edits work in place on the caller's buffer and expect both sides to be equally long. Finish sets
 * its gain from the level of the whole buffer, so folding or trimming belongs before it: silence
 * cut off later would already have pulled the measured level down.
 */
#include "tools/compose/Master.h"

#include <sndfile.h>

#include <cmath>

namespace compose {

// Adds what rings on past the loop's end to its beginning, as if the loop had already played once.
// `loopFrames` must not be zero.
void FoldTail(Stereo& audio, size_t loopFrames) {
  for (size_t i = loopFrames; i < audio.Frames(); ++i) {
    // The modulo wraps tails longer than the loop: with 1000 loop frames, frame 2300 lands on 300.
    audio.left[(i - loopFrames) % loopFrames] += audio.left[i];
    audio.right[(i - loopFrames) % loopFrames] += audio.right[i];
  }
  // Audio shorter than the loop is padded with silence here.
  audio.left.resize(loopFrames);
  audio.right.resize(loopFrames);
}

// Drops the end where both sides are below -70 dB, then fades the last 20 ms of what remains to
// zero. Wholly silent audio ends up empty.
void TrimEnding(Stereo& audio) {
  const double floor = DbToGain(-70.0);
  size_t end = audio.Frames();
  while (end > 0 && std::abs(audio.left[end - 1]) < floor && std::abs(audio.right[end - 1]) < floor) --end;
  const size_t fade = std::min<size_t>(end, kRate / 50);
  for (size_t i = 0; i < fade; ++i) {
    const double g = static_cast<double>(i) / static_cast<double>(fade);
    audio.left[end - 1 - i] *= g;
    audio.right[end - 1 - i] *= g;
  }
  audio.left.resize(end);
  audio.right.resize(end);
}

namespace {

// A second-order high-pass at 30 Hz, one per side.
struct Rumble {
  Svf left;
  Svf right;
  // With `write` false the samples stay untouched and just the filters' state moves on.
  void Run(Stereo& audio, size_t from, size_t to, bool write) {
    for (size_t i = from; i < to; ++i) {
      const double l = left.High(audio.left[i], 30.0);
      const double r = right.High(audio.right[i], 30.0);
      if (write) {
        audio.left[i] = l;
        audio.right[i] = r;
      }
    }
  }
};

double SoftLimit(double x) {
  constexpr double kKnee = 0.5;      // -6 dBFS
  constexpr double kCeiling = 0.89;  // -1 dBFS
  const double a = std::abs(x);
  if (a <= kKnee) return x;
  // The curve leaves the knee with slope 1, so there is no corner, and never exceeds the ceiling:
  // 1.0 becomes about 0.83.
  const double shaped = kKnee + (kCeiling - kKnee) * std::tanh((a - kKnee) / (kCeiling - kKnee));
  return x < 0.0 ? -shaped : shaped;
}

}  // namespace

void Finish(Stereo& audio, bool loop, double targetRmsDb) {
  const size_t n = audio.Frames();
  if (n == 0) return;
  Rumble rumble;
  // A loop's filter starts from the state its own end leaves.
  if (loop) rumble.Run(audio, n > static_cast<size_t>(kRate) ? n - kRate : 0, n, false);
  // Carries on from the state of the warm-up pass, which had to read the loop's last second before
  // this overwrites it.
  rumble.Run(audio, 0, n, true);
  // Measured after the high-pass, so rumble doesn't count. Limiting comes later and can leave the
  // result below the target.
  const Levels before = Measure(audio);
  const double gain = DbToGain(targetRmsDb - before.rmsDb);
  for (size_t i = 0; i < n; ++i) {
    audio.left[i] = SoftLimit(audio.left[i] * gain);
    audio.right[i] = SoftLimit(audio.right[i] * gain);
  }
}

Levels Measure(const Stereo& audio) {
  Levels out;
  const size_t n = audio.Frames();
  if (n == 0) return out;
  double peak = 0.0;
  double sum = 0.0;
  double largestStep = 0.0;
  for (size_t i = 0; i < n; ++i) {
    peak = std::max({peak, std::abs(audio.left[i]), std::abs(audio.right[i])});
    sum += audio.left[i] * audio.left[i] + audio.right[i] * audio.right[i];
    if (i > 0) {
      largestStep = std::max({largestStep, std::abs(audio.left[i] - audio.left[i - 1]),
                              std::abs(audio.right[i] - audio.right[i - 1])});
    }
  }
  out.peakDb = GainToDb(peak);
  out.rmsDb = GainToDb(std::sqrt(sum / (2.0 * static_cast<double>(n))));
  // The jump from the last frame back to the first, relative to the largest step inside. Up to 1,
  // the seam is no rougher than the sound itself.
  const double seam = std::max(std::abs(audio.left[0] - audio.left[n - 1]), std::abs(audio.right[0] - audio.right[n - 1]));
  out.seamRatio = largestStep > 0.0 ? seam / largestStep : 0.0;
  return out;
}

namespace {

// First-order sections at the A-weighting's corner frequencies.
struct AWeighting {
  OnePole hp1, hp2, hp3, hp4, lp1, lp2;
  double Run(double x) {
    x = hp1.High(x, 20.6);
    x = hp2.High(x, 20.6);
    x = hp3.High(x, 107.7);
    x = hp4.High(x, 737.9);
    x = lp1.Low(x, 12194.0);
    return lp2.Low(x, 12194.0);
  }
};

// Each call starts with fresh filters, so the two sides don't affect each other.
double WeightedSum(const std::vector<double>& samples) {
  AWeighting w;
  double sum = 0.0;
  for (double v : samples) {
    const double y = w.Run(v);
    sum += y * y;
  }
  return sum;
}

}  // namespace

double WeightedRmsDb(const Stereo& audio) {
  // The weighting's own gain at 1 kHz, taken out so 1 kHz reads as it is.
  static const double kReference = [] {
    std::vector<double> tone(kRate);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = std::sin(2.0 * kPi * 1000.0 * static_cast<double>(i) / kRate);
    // Dividing by a sine's own RMS leaves the filter gain alone.
    return std::sqrt(WeightedSum(tone) / static_cast<double>(tone.size())) / std::sqrt(0.5);
  }();
  const size_t n = audio.Frames();
  if (n == 0) return -200.0;
  const double rms = std::sqrt((WeightedSum(audio.left) + WeightedSum(audio.right)) / (2.0 * static_cast<double>(n)));
  return GainToDb(rms / kReference);
}

bool WriteSound(const std::filesystem::path& path, const Stereo& audio, int channels, double quality, std::string& error) {
  SF_INFO info{};
  info.samplerate = kRate;
  info.channels = channels;
  const bool wav = path.extension() == ".wav";
  info.format = wav ? (SF_FORMAT_WAV | SF_FORMAT_PCM_16) : (SF_FORMAT_OGG | SF_FORMAT_VORBIS);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    error = sf_strerror(nullptr);
    return false;
  }
  // Must come before the first frames are written, as the encoder is set up then.
  if (!wav) sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  const size_t n = audio.Frames();
  // `channels` must be 1 or 2; mono takes the left side alone.
  std::vector<float> frames(n * static_cast<size_t>(channels));
  for (size_t i = 0; i < n; ++i) {
    if (channels == 1) {
      frames[i] = static_cast<float>(audio.left[i]);
    } else {
      frames[2 * i] = static_cast<float>(audio.left[i]);
      frames[2 * i + 1] = static_cast<float>(audio.right[i]);
    }
  }
  const sf_count_t written = sf_writef_float(file, frames.data(), static_cast<sf_count_t>(n));
  sf_close(file);
  // The count is in frames, not samples, so it compares with `n` for mono and stereo alike.
  if (written != static_cast<sf_count_t>(n)) {
    error = "short write";
    return false;
  }
  return true;
}

}  // namespace compose
