#pragma once

// The signal building blocks of the composer: oscillators without aliasing
// buzz, filters, envelopes, a reverb and a delay. Everything runs on doubles
// at one sample rate and is deterministic (noise comes from a seeded source),
// so the same code renders the same files.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace compose {

inline constexpr double kPi = 3.14159265358979323846;
inline constexpr int kRate = 44100;  // frames per second of everything rendered

inline double MidiToHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }
inline double DbToGain(double db) { return std::pow(10.0, db / 20.0); }
inline double GainToDb(double gain) { return gain > 0.0 ? 20.0 * std::log10(gain) : -200.0; }

// xorshift64*: white noise and small random choices.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed ? seed : 0x2545F4914F6CDD1Dull) {}
  uint64_t Next() {
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
  }
  double Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Range(double lo, double hi) { return lo + (hi - lo) * Uniform(); }
  double Noise() { return 2.0 * Uniform() - 1.0; }

 private:
  uint64_t state_;
};

// The correction that takes the step out of a naive sawtooth or square at
// each wrap, so bright waves do not alias into a harsh buzz.
inline double PolyBlep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// A phase that runs from 0 to 1 once per period.
struct Phase {
  double value = 0.0;
  double Advance(double hz) {
    const double dt = hz / kRate;
    value += dt;
    if (value >= 1.0) value -= std::floor(value);
    return dt;
  }
};

inline double Saw(double phase, double dt) { return 2.0 * phase - 1.0 - PolyBlep(phase, dt); }

inline double Pulse(double phase, double dt, double width) {
  double v = phase < width ? 1.0 : -1.0;
  v += PolyBlep(phase, dt);
  double shifted = phase + 1.0 - width;
  if (shifted >= 1.0) shifted -= 1.0;
  v -= PolyBlep(shifted, dt);
  return v;
}

inline double Triangle(double phase) { return 4.0 * std::abs(phase - 0.5) - 1.0; }

inline double Sine(double phase) { return std::sin(2.0 * kPi * phase); }

// State-variable filter (trapezoidal), stable under fast cutoff sweeps.
class Svf {
 public:
  struct Out {
    double low = 0.0;
    double band = 0.0;
    double high = 0.0;
  };
  Out Process(double in, double cutoffHz, double q) {
    const double fc = std::clamp(cutoffHz, 10.0, kRate * 0.45);
    const double g = std::tan(kPi * fc / kRate);
    const double k = 1.0 / std::max(q, 0.1);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = in - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, in - k * v1 - v2};
  }
  double Low(double in, double hz, double q = 0.707) { return Process(in, hz, q).low; }
  double High(double in, double hz, double q = 0.707) { return Process(in, hz, q).high; }
  double Band(double in, double hz, double q = 0.707) { return Process(in, hz, q).band; }

 private:
  double ic1_ = 0.0;
  double ic2_ = 0.0;
};

// One-pole smoothing low-pass.
class OnePole {
 public:
  double Low(double in, double hz) {
    const double a = 1.0 - std::exp(-2.0 * kPi * hz / kRate);
    state_ += a * (in - state_);
    return state_;
  }
  double High(double in, double hz) { return in - Low(in, hz); }

 private:
  double state_ = 0.0;
};

// Attack, decay, sustain, release; times in seconds. The decay and release
// fall exponentially (as a struck or released string does), the attack rises
// in a straight line.
struct Adsr {
  double attack = 0.005;
  double decay = 0.2;
  double sustain = 0.7;
  double release = 0.15;

  // Level at time t after the note started, for a note held `held` seconds.
  double At(double t, double held) const {
    if (t < 0.0) return 0.0;
    const double level = Holding(std::min(t, held));
    if (t <= held) return level;
    return level * std::exp(-(t - held) * 6.9 / std::max(release, 1e-4));  // -60 dB over the release
  }
  double Length(double held) const { return held + release; }

 private:
  double Holding(double t) const {
    if (t < attack) return t / std::max(attack, 1e-6);
    const double d = t - attack;
    return sustain + (1.0 - sustain) * std::exp(-d * 5.0 / std::max(decay, 1e-4));
  }
};

// A comb-and-allpass room (the well-known eight-comb, four-allpass design),
// one per side with the right side's delays spread a little longer.
class Reverb {
 public:
  Reverb(double roomSize, double damping, int spread);
  void Process(double in, double& left, double& right);

 private:
  struct Comb {
    std::vector<double> buffer;
    size_t index = 0;
    double store = 0.0;
  };
  struct Allpass {
    std::vector<double> buffer;
    size_t index = 0;
  };
  static double RunComb(Comb& c, double in, double feedback, double damp);
  static double RunAllpass(Allpass& a, double in);

  Comb combs_[2][8];
  Allpass allpasses_[2][4];
  double feedback_ = 0.84;
  double damp_ = 0.2;
};

// A stereo echo whose repeats cross from side to side and darken.
class PingPongDelay {
 public:
  PingPongDelay(double seconds, double feedback, double toneHz);
  void Process(double inLeft, double inRight, double& outLeft, double& outRight);

 private:
  std::vector<double> left_;
  std::vector<double> right_;
  size_t index_ = 0;
  double feedback_;
  double toneHz_;
  OnePole toneLeft_;
  OnePole toneRight_;
};

// Stereo sample buffers.
struct Stereo {
  std::vector<double> left;
  std::vector<double> right;

  explicit Stereo(size_t frames = 0) : left(frames, 0.0), right(frames, 0.0) {}
  size_t Frames() const { return left.size(); }
  void Resize(size_t frames) {
    left.resize(frames, 0.0);
    right.resize(frames, 0.0);
  }
  // Adds a mono signal at a position, panned (-1 left .. 1 right) at equal power.
  void AddMono(const std::vector<double>& mono, size_t at, double gain, double pan);
};

}  // namespace compose
