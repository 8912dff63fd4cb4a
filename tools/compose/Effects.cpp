#include "tools/compose/Effects.h"

#include <cmath>

#include "tools/compose/Dsp.h"
#include "tools/compose/Instruments.h"

namespace compose {

namespace {

constexpr double kEffectPeakDb = -3.0;

std::vector<double> Buffer(double seconds) { return std::vector<double>(static_cast<size_t>(seconds * kRate) + 1, 0.0); }
double T(size_t i) { return static_cast<double>(i) / kRate; }

// Sums `source` into `into` from `atSeconds` on, times `gain`.
void Mix(std::vector<double>& into, const std::vector<double>& source, double atSeconds, double gain = 1.0) {
  const auto at = static_cast<size_t>(atSeconds * kRate);
  if (into.size() < at + source.size()) into.resize(at + source.size(), 0.0);
  for (size_t i = 0; i < source.size(); ++i) into[at + i] += source[i] * gain;
}

// A sine whose pitch glides exponentially from `fromHz` to `toHz` over its
// length, with a fast attack and an exponential fall.
std::vector<double> Chirp(double seconds, double fromHz, double toHz, double decaySeconds, double attackSeconds = 0.002) {
  std::vector<double> out = Buffer(seconds);
  Phase p;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = T(i);
    const double u = std::min(t / seconds, 1.0);
    p.Advance(fromHz * std::pow(toHz / fromHz, u));
    out[i] = Sine(p.value) * std::min(1.0, t / attackSeconds) * std::exp(-t / decaySeconds);
  }
  return out;
}

std::vector<double> Normalized(std::vector<double> samples) {
  double peak = 0.0;
  for (double v : samples) peak = std::max(peak, std::abs(v));
  // What rings on below -60 dB of the peak is cut: nobody hears it.
  size_t end = samples.size();
  while (end > 0 && std::abs(samples[end - 1]) < peak * 0.001) --end;
  samples.resize(end);
  // A few milliseconds of fade at the end, so no effect stops on a click.
  const size_t fade = std::min<size_t>(samples.size(), kRate / 200);
  for (size_t i = 0; i < fade; ++i) samples[samples.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
  const double gain = peak > 0.0 ? DbToGain(kEffectPeakDb) / peak : 0.0;
  for (double& v : samples) v *= gain;
  return samples;
}

// The flip: a round blip that rises, with a little shine on top.
std::vector<double> Flip() {
  std::vector<double> out = Buffer(0.16);
  Phase p;
  Phase q;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = T(i);
    const double u = std::min(t / 0.09, 1.0);
    const double hz = 420.0 * std::pow(2.6, u * (2.0 - u));  // eases out at the top
    p.Advance(hz);
    q.Advance(hz * 2.0);
    const double env = std::min(1.0, t / 0.003) * std::exp(-t / 0.045);
    out[i] = (0.8 * Sine(p.value) + 0.25 * Triangle(q.value)) * env;
  }
  return out;
}

// The smack of a catch: a low thump, a slap in the middle and a crack on top.
std::vector<double> Smack(uint64_t seed, double thumpHz, double slapHz) {
  Rng rng(seed);
  std::vector<double> out = Buffer(0.25);
  Phase p;
  Svf slap;
  Svf crack;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = T(i);
    p.Advance(thumpHz * (0.5 + 1.5 * std::exp(-t / 0.03)));
    const double thump = Sine(p.value) * std::exp(-t / 0.07);
    const double noise = rng.Noise();
    const double mid = slap.Band(noise, slapHz, 1.2) * std::exp(-t / 0.03) * 2.2;
    const double top = crack.High(noise, 4500.0) * std::exp(-t / 0.006) * 0.8;
    out[i] = std::tanh(1.4 * (thump + mid + top));
  }
  return out;
}

// Paint landing: a wet splat sweeping down, a low plop and a few droplets.
std::vector<double> Splash(uint64_t seed) {
  Rng rng(seed);
  std::vector<double> out = Buffer(0.55);
  Svf body;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = T(i);
    const double hz = 2600.0 * std::pow(0.15, std::min(t / 0.3, 1.0));
    const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.12);
    out[i] = body.Band(rng.Noise(), hz, 1.6) * env * 1.8;
  }
  Mix(out, Chirp(0.12, 190.0, 80.0, 0.05), 0.0, 0.7);
  const int drops = 6 + static_cast<int>(rng.Uniform() * 4.0);
  for (int d = 0; d < drops; ++d) {
    const double at = rng.Range(0.05, 0.4);
    const double hz = rng.Range(700.0, 1800.0);
    Mix(out, Chirp(0.03, hz, hz * 1.8, 0.01), at, rng.Range(0.15, 0.35) * std::exp(-at / 0.25));
  }
  return out;
}

// The burst when a caught character goes: a bubble pop and a spray.
std::vector<double> Burst(uint64_t seed) {
  Rng rng(seed);
  std::vector<double> out = Chirp(0.06, 260.0, 1100.0, 0.025);
  std::vector<double> spray = Buffer(0.35);
  Svf low;
  for (size_t i = 0; i < spray.size(); ++i) {
    const double t = T(i);
    spray[i] = low.Low(rng.Noise(), 5000.0 * std::exp(-t / 0.15) + 400.0) * std::min(1.0, t / 0.01) * std::exp(-t / 0.09);
  }
  Mix(out, spray, 0.02, 0.9);
  Mix(out, Chirp(0.1, 140.0, 60.0, 0.04), 0.0, 0.5);
  return out;
}

// Let free: a springy wobble that bounces up.
std::vector<double> Free() {
  std::vector<double> out = Buffer(0.4);
  Phase p;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = T(i);
    const double wobble = 1.0 + 0.12 * std::exp(-t / 0.15) * std::sin(2.0 * kPi * 14.0 * t);
    const double hz = 300.0 * std::pow(2.0, std::min(t / 0.3, 1.0)) * wobble;
    p.Advance(hz);
    const double env = std::min(1.0, t / 0.004) * std::exp(-t / 0.14);
    out[i] = (Triangle(p.value) * 0.7 + Sine(p.value) * 0.5) * env;
  }
  return out;
}

// A glassy bell note, for pickups.
std::vector<double> Glass(double hz, double decaySeconds) {
  std::vector<double> out = Buffer(decaySeconds * 4.0);
  Phase c;
  Phase m;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = T(i);
    m.Advance(hz * 3.5);
    c.Advance(hz);
    const double index = 1.2 * std::exp(-t / 0.05);
    out[i] = std::sin(2.0 * kPi * c.value + index * Sine(m.value)) * std::min(1.0, t / 0.001) * std::exp(-t / decaySeconds);
  }
  return out;
}

// Speed crystal: four quick glassy notes up an E major arpeggio, with shimmer.
std::vector<double> SpeedCrystal() {
  std::vector<double> out = Buffer(0.6);
  const double notes[] = {76.0, 80.0, 83.0, 88.0};
  for (int i = 0; i < 4; ++i) Mix(out, Glass(MidiToHz(notes[i]), 0.12), 0.045 * i, 0.6 + 0.1 * i);
  Rng rng(31);
  Svf high;
  std::vector<double> shimmer = Buffer(0.35);
  for (size_t i = 0; i < shimmer.size(); ++i) {
    const double t = T(i);
    shimmer[i] = high.High(rng.Noise(), 8000.0) * std::sin(kPi * std::min(t / 0.35, 1.0)) * 0.12;
  }
  Mix(out, shimmer, 0.05);
  return out;
}

// Shield: a warm sweep that opens up and settles on a chime.
std::vector<double> Shield() {
  std::vector<double> out = Buffer(0.75);
  Phase a;
  Phase b;
  Phase c;
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = T(i);
    const double hz = MidiToHz(55.0);
    const double da = a.Advance(hz * 0.995);
    const double db = b.Advance(hz * 1.005);
    const double dc = c.Advance(hz * 1.5);
    const double wave = Saw(a.value, da) + Saw(b.value, db) + 0.6 * Saw(c.value, dc);
    const double cutoff = 300.0 + 2800.0 * std::sin(kPi * 0.5 * std::min(t / 0.35, 1.0));
    const double env = std::min(1.0, t / 0.05) * std::exp(-std::max(0.0, t - 0.3) / 0.12);
    out[i] = filter.Low(wave, cutoff, 2.0) * env * 0.3;
  }
  Mix(out, Glass(MidiToHz(79.0), 0.2), 0.3, 0.45);
  Mix(out, Glass(MidiToHz(86.0), 0.2), 0.34, 0.3);
  return out;
}

// Extra life: a bright five-note rise to the octave, held a moment.
std::vector<double> ExtraLife() {
  std::vector<double> out = Buffer(0.7);
  const double notes[] = {67.0, 72.0, 76.0, 79.0, 84.0};
  Rng rng(5);
  for (int i = 0; i < 5; ++i) {
    const double held = i == 4 ? 0.25 : 0.06;
    Mix(out, RenderNote(Instrument::ChipLead, MidiToHz(notes[i]), held, 0.9, rng), 0.065 * i);
    Mix(out, RenderNote(Instrument::Bell, MidiToHz(notes[i] + 12.0), held, 0.5, rng), 0.065 * i, 0.5);
  }
  // The bells would ring on for seconds over the match; close them in time.
  constexpr double kFadeFrom = 0.55;
  constexpr double kEnd = 0.9;
  out.resize(static_cast<size_t>(kEnd * kRate));
  for (size_t i = static_cast<size_t>(kFadeFrom * kRate); i < out.size(); ++i) {
    const double u = (T(i) - kFadeFrom) / (kEnd - kFadeFrom);
    out[i] *= 0.5 + 0.5 * std::cos(kPi * u);
  }
  return out;
}

// Portal: a swirl that dips and climbs, with a sweeping whoosh.
std::vector<double> Portal() {
  Rng rng(77);
  std::vector<double> out = Buffer(0.7);
  Phase p;
  Svf whoosh;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = T(i);
    const double u = t / 0.7;
    const double center = 500.0 * std::pow(2.0, -0.8 * std::sin(kPi * u) + 1.4 * u * u);
    p.Advance(center * (1.0 + 0.06 * std::sin(2.0 * kPi * 18.0 * t)));
    const double env = std::sin(kPi * std::min(u, 1.0));
    const double tone = Sine(p.value) * 0.5;
    const double air = whoosh.Band(rng.Noise(), 400.0 + 3000.0 * u, 3.0) * 0.7;
    out[i] = (tone + air) * env;
  }
  return out;
}

// Countdown tick: a short woodblock.
std::vector<double> Tick(double hz, double body) {
  Rng rng(3);
  std::vector<double> out = Buffer(0.09);
  Phase p;
  Phase q;
  Svf click;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = T(i);
    p.Advance(hz);
    q.Advance(hz * 2.7);
    const double tone = (Sine(p.value) + 0.3 * Sine(q.value) * std::exp(-t / 0.006)) * std::exp(-t / 0.022);
    out[i] = tone + click.Band(rng.Noise(), hz * 2.0, 2.0) * std::exp(-t / 0.003) * 0.5;
  }
  if (body > 0.0) Mix(out, Chirp(0.12, 220.0, 150.0, 0.04), 0.0, body);
  return out;
}

// Ready: a quick major arpeggio with a rush of air up into it.
std::vector<double> Ready() {
  std::vector<double> out = Buffer(0.6);
  Rng rng(9);
  const double notes[] = {72.0, 76.0, 79.0, 84.0};
  for (int i = 0; i < 4; ++i) Mix(out, RenderNote(Instrument::Arp, MidiToHz(notes[i]), 0.12, 0.9, rng), 0.035 * i);
  Mix(out, RenderNote(Instrument::Brass, MidiToHz(84.0), 0.18, 0.8, rng), 0.14, 0.7);
  Svf air;
  std::vector<double> rush = Buffer(0.2);
  for (size_t i = 0; i < rush.size(); ++i) {
    const double t = T(i);
    rush[i] = air.Band(rng.Noise(), 1000.0 + 6000.0 * t / 0.2, 2.0) * (t / 0.2) * 0.5;
  }
  Mix(out, rush, 0.0);
  return out;
}

// A soft press of a menu button.
std::vector<double> Click(double hz) {
  Rng rng(21);
  std::vector<double> out = Buffer(0.05);
  Phase p;
  Svf click;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = T(i);
    p.Advance(hz * (1.0 + 0.3 * std::exp(-t / 0.004)));
    out[i] = Sine(p.value) * std::exp(-t / 0.012) + click.High(rng.Noise(), 3000.0) * std::exp(-t / 0.0015) * 0.4;
  }
  return out;
}

}  // namespace

std::vector<Effect> AllEffects() {
  return {
      {"flip", Normalized(Flip())},
      {"catch-1", Normalized(Smack(101, 150.0, 1400.0))},
      {"catch-2", Normalized(Smack(202, 130.0, 1150.0))},
      {"splash-1", Normalized(Splash(11))},
      {"splash-2", Normalized(Splash(22))},
      {"splash-3", Normalized(Splash(33))},
      {"burst-1", Normalized(Burst(41))},
      {"burst-2", Normalized(Burst(42))},
      {"free", Normalized(Free())},
      {"pickup-speed", Normalized(SpeedCrystal())},
      {"pickup-shield", Normalized(Shield())},
      {"pickup-life", Normalized(ExtraLife())},
      {"portal", Normalized(Portal())},
      {"tick", Normalized(Tick(1600.0, 0.0))},
      {"tick-last", Normalized(Tick(2200.0, 0.6))},
      {"ready", Normalized(Ready())},
      {"click-1", Normalized(Click(900.0))},
      {"click-2", Normalized(Click(1100.0))},
  };
}

}  // namespace compose
