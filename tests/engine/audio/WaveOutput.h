#pragma once

// OpenAL Soft's wave writer as the sound device: everything the mixer plays
// goes to a WAV file, at the pace of real time, so a test can measure what a
// player would hear. OpenAL Soft reads its configuration once per process, at
// its first call, so every test of a process that touches OpenAL asks for
// WaveOutput::Get() first; they share one configuration and one output file,
// which each newly opened device writes again from its start.

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/Runtime.h"

namespace engine::testing {

struct WaveOutput {
  static constexpr int kSampleRate = 48000;

  std::filesystem::path folder;
  std::filesystem::path config;
  std::filesystem::path wav;

  static const WaveOutput& Get() {
    static const WaveOutput output = [] {
      WaveOutput o;
      o.folder = std::filesystem::temp_directory_path() / ("gravitag-wave-" + std::to_string(getpid()));
      std::filesystem::create_directories(o.folder);
      o.config = o.folder / "alsoft.conf";
      o.wav = o.folder / "mix.wav";
      std::ofstream(o.config) << "[general]\n"
                                 "drivers = wave\n"
                                 "channels = stereo\n"
                                 "sample-type = float32\n"
                                 "frequency = "
                              << kSampleRate
                              << "\n"
                                 // The raw mix: a limiter would hide what the test measures.
                                 "output-limiter = false\n"
                                 "[wave]\n"
                                 "file = "
                              << o.wav.string() << "\n";
      setenv("ALSOFT_CONF", o.config.c_str(), 1);
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Get().folder, ignored);
      });
      return o;
    }();
    return output;
  }
};

// A WAV file read back, both channels averaged.
struct Wave {
  int rate = 0;
  std::vector<double> mono;

  static std::optional<Wave> Read(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return std::nullopt;
    std::vector<float> frames(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    Wave w;
    w.rate = info.samplerate;
    w.mono.resize(static_cast<size_t>(info.frames));
    for (size_t i = 0; i < w.mono.size(); ++i) {
      double sum = 0.0;
      for (int c = 0; c < info.channels; ++c) sum += frames[i * static_cast<size_t>(info.channels) + static_cast<size_t>(c)];
      w.mono[i] = sum / info.channels;
    }
    return w;
  }

  double Seconds() const { return rate > 0 ? static_cast<double>(mono.size()) / rate : 0.0; }
  // RMS in dBFS over [from, to) seconds; -200 for silence.
  double RmsDb(double from, double to) const {
    const auto a = static_cast<size_t>(std::clamp(from, 0.0, Seconds()) * rate);
    const auto b = static_cast<size_t>(std::clamp(to, 0.0, Seconds()) * rate);
    if (b <= a) return -200.0;
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) sum += mono[i] * mono[i];
    const double rms = std::sqrt(sum / static_cast<double>(b - a));
    return rms > 0.0 ? 20.0 * std::log10(rms) : -200.0;
  }
  // The level of a 20 ms window starting at `at`.
  double WindowDb(double at) const { return RmsDb(at, at + 0.02); }
  // The first window from `from` on whose level is above (rising) or below
  // (falling) `db`, in 5 ms steps; nullopt when there is none.
  std::optional<double> Find(double from, double db, bool rising) const {
    for (double at = from; at + 0.02 <= Seconds(); at += 0.005) {
      const double level = WindowDb(at);
      if (rising ? level > db : level < db) return at;
    }
    return std::nullopt;
  }
  // The median window level over [from, to): steady against a stray window.
  double MedianDb(double from, double to) const {
    std::vector<double> levels;
    for (double at = from; at + 0.02 <= to; at += 0.01) levels.push_back(WindowDb(at));
    if (levels.empty()) return -200.0;
    std::nth_element(levels.begin(), levels.begin() + static_cast<long>(levels.size() / 2), levels.end());
    return levels[levels.size() / 2];
  }
  double PeakAfter(double from) const {
    double peak = 0.0;
    for (size_t i = static_cast<size_t>(std::max(0.0, from) * rate); i < mono.size(); ++i) peak = std::max(peak, std::abs(mono[i]));
    return peak;
  }
};

// Steps a runtime on the real clock, because the device plays in real time,
// for `seconds`, or until `until` holds; calls `each` after every frame.
// True when `until` held.
inline bool RunInRealTime(Runtime& runtime, double seconds, const std::function<bool()>& until = {}) {
  const auto start = std::chrono::steady_clock::now();
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    runtime.StepFromClock();
    if (until && until()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  return false;
}

// A tone made in memory: `hz` at `amplitude` (0..1), mono or stereo.
inline std::vector<int16_t> Tone(double hz, double seconds, double amplitude, int channels, int rate = 44100) {
  const auto frames = static_cast<size_t>(seconds * rate);
  std::vector<int16_t> out(frames * static_cast<size_t>(channels));
  for (size_t i = 0; i < frames; ++i) {
    const double v = amplitude * std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(i) / rate);
    for (int c = 0; c < channels; ++c) out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<int16_t>(v * 32767.0);
  }
  return out;
}

}  // namespace engine::testing
