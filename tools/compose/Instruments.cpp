/*
 * Synthesizes single notes and drum hits, sample by sample, into mono buffers of doubles.
 * RenderNote picks a voice function, which advances its oscillators, mostly filters their mix and
 * shapes it with an envelope; the finished buffer then passes through Tapered, as drum buffers do
 * too. Oscillators and filters are locals, so no note inherits sound from the one before. The
 * caller's Rng is the exception: the pad and the drums draw from it, so the order of calls decides
 * what later ones sound like.
 */
#include "tools/compose/Instruments.h"

#include <cmath>

namespace compose {

namespace {

// A negative length counts as zero, and the extra frame means a buffer is never empty.
size_t Frames(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kRate) + 1; }

// A vibrato that sets in after `delaySeconds`, as a singer's does.
double Vibrato(double t, double delaySeconds, double cents, double rateHz) {
  // Depth climbs from 0 to `cents` over the quarter second after the delay: with a delay of 0.18
  // and 18 cents, it is 9 cents at 0.305 s.
  const double depth = std::clamp((t - delaySeconds) / 0.25, 0.0, 1.0) * cents;
  // The sine runs from the note's start, not from the delay, but at zero depth the factor is
  // exactly 1. There are 1200 cents to an octave.
  return std::pow(2.0, depth * std::sin(2.0 * kPi * rateHz * t) / 1200.0);
}

// Turns an interval into a frequency factor: 1200 gives 2, and -9 gives about 0.9948.
double Cents(double cents) { return std::pow(2.0, cents / 1200.0); }

// A gentle saturation that rounds loud peaks instead of clipping them.
double Warm(double x, double drive) { return std::tanh(x * drive) / std::tanh(drive); }

std::vector<double> SoftLead(double hz, double held, double velocity) {
  const Adsr env{0.008, 0.3, 0.7, 0.14};
  std::vector<double> out(Frames(env.Length(held)));
  Phase a;
  Phase sub;
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = hz * Vibrato(t, 0.18, 18.0, 5.5);
    const double dt = a.Advance(f);
    sub.Advance(f * 0.5);
    const double wave = 0.55 * Pulse(a.value, dt, 0.5) + 0.35 * Triangle(a.value) + 0.25 * Sine(sub.value);
    // The sweep falls from 4200 towards 1600 Hz, but low notes are capped so they don't start too
    // bright. At 220 Hz the cap is 1940 Hz and holds for about 0.37 s, until the sweep drops below
    // it; above about 543 Hz it never applies.
    const double cutoff = std::min(1600.0 + 2600.0 * std::exp(-t / 0.18), hz * 7.0 + 400.0);
    out[i] = filter.Low(wave, cutoff, 0.8) * env.At(t, held) * velocity * 0.55;
  }
  return out;
}

std::vector<double> Mallet(double hz, double held, double velocity) {
  // The release below starts 0.3 s after `held`, which leaves it 0.15 s, five of its time
  // constants. From a `held` of 0.65 s on, the cap of 1.1 s shortens that, and from 0.8 s the
  // release never begins; the taper in RenderNote then closes the note.
  const double length = std::min(held + 0.45, 1.1);
  std::vector<double> out(Frames(length));
  Phase carrier;
  Phase modulator;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    modulator.Advance(hz * 4.0);
    carrier.Advance(hz);
    // The modulation index sets the brightness. It starts at 2.45 for the knock and is down to
    // about 0.18 after 0.1 s, leaving almost a pure sine.
    const double index = 2.2 * std::exp(-t / 0.018) + 0.25 * std::exp(-t / 0.25);
    const double body = std::sin(2.0 * kPi * carrier.value + index * Sine(modulator.value));
    const double amp = std::min(1.0, t / 0.0015) * std::exp(-t / 0.32);
    const double release = t > held + 0.3 ? std::exp(-(t - held - 0.3) / 0.03) : 1.0;
    out[i] = body * amp * release * velocity * 0.6;
  }
  return out;
}

// The held time is ignored: a bell rings for two seconds however short the note, so callers must
// expect a buffer longer than the note.
std::vector<double> Bell(double hz, double /*held*/, double velocity) {
  // Partials of a struck bar: higher ones die sooner.
  struct Partial {
    double ratio;
    double amp;
    double decay;
  };
  const Partial partials[] = {{1.0, 1.0, 1.3}, {2.76, 0.45, 0.5}, {5.40, 0.22, 0.2}, {8.93, 0.1, 0.08}};
  std::vector<double> out(Frames(2.0));
  for (const Partial& p : partials) {
    // Partials near or above half the sample rate would fold back as false low tones. The top one
    // drops out once `hz` passes about a twentieth of kRate.
    if (hz * p.ratio > kRate * 0.45) continue;
    Phase phase;
    for (size_t i = 0; i < out.size(); ++i) {
      const double t = static_cast<double>(i) / kRate;
      phase.Advance(hz * p.ratio);
      out[i] += Sine(phase.value) * p.amp * std::exp(-t / p.decay);
    }
  }
  // The attack and level go on once, after all partials are summed, so they share one onset.
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    out[i] *= std::min(1.0, t / 0.001) * velocity * 0.4;
  }
  return out;
}

std::vector<double> ElectricPiano(double hz, double held, double velocity) {
  // The 0.3 s after `held` is five time constants of the release, which brings it below 1%.
  const double length = held + 0.3;
  std::vector<double> out(Frames(length));
  Phase carrier;
  Phase modulator;
  Phase tine;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    carrier.Advance(hz);
    modulator.Advance(hz);
    tine.Advance(hz * 7.0);
    // Carrier and modulator share one pitch, so the modulation adds harmonics of the note itself.
    // The index falls from 1.55 to a floor of 0.15, which keeps a little colour in long notes.
    const double index = 1.4 * std::exp(-t / 0.35) + 0.15;
    double v = std::sin(2.0 * kPi * carrier.value + index * Sine(modulator.value));
    v += 0.08 * Sine(tine.value) * std::exp(-t / 0.05);
    // The last factor is a tremolo of 6% at 4.5 Hz.
    const double amp = std::min(1.0, t / 0.002) * std::exp(-t / 1.4) * (1.0 + 0.06 * std::sin(2.0 * kPi * 4.5 * t));
    const double release = t > held ? std::exp(-(t - held) / 0.06) : 1.0;
    out[i] = v * amp * release * velocity * 0.45;
  }
  return out;
}

std::vector<double> RoundBass(double hz, double held, double velocity) {
  const Adsr env{0.004, 0.2, 0.6, 0.07};
  std::vector<double> out(Frames(env.Length(held)));
  Phase a;
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    a.Advance(hz);
    // Both waves read the same phase, so they stay locked and cannot beat against each other.
    const double wave = 0.7 * Triangle(a.value) + 0.5 * Sine(a.value);
    const double cutoff = 500.0 + 900.0 * std::exp(-t / 0.06);
    // Saturation comes before the envelope and velocity, so a quiet or fading note keeps the same
    // colour. Moving it after them would make loud notes dirtier than soft ones.
    out[i] = Warm(filter.Low(wave, cutoff, 0.9), 1.4) * env.At(t, held) * velocity * 0.7;
  }
  return out;
}

std::vector<double> SawBass(double hz, double held, double velocity) {
  const Adsr env{0.002, 0.16, 0.75, 0.05};
  std::vector<double> out(Frames(env.Length(held)));
  Phase a;
  Phase sub;
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double dt = a.Advance(hz);
    // Same pitch as the saw, not an octave below: it strengthens the fundamental, which matters as
    // the cutoff sinks from 1760 towards 260 Hz.
    sub.Advance(hz);
    const double wave = 0.6 * Saw(a.value, dt) + 0.6 * Sine(sub.value);
    const double cutoff = 260.0 + 1500.0 * std::exp(-t / 0.08);
    out[i] = Warm(filter.Low(wave, cutoff, 1.3), 1.6) * env.At(t, held) * velocity * 0.6;
  }
  return out;
}

std::vector<double> Pad(double hz, double held, double velocity, Rng& rng) {
  const Adsr env{0.35, 0.8, 0.8, 0.7};
  std::vector<double> out(Frames(env.Length(held)));
  Phase osc[3];
  const double detune[3] = {Cents(-9.0), 1.0, Cents(8.0)};
  // Random starting phases keep the three saws from lining up at the onset, and make repeated pads
  // differ. Each pad takes four draws from `rng`, these three and the one for the filter sweep,
  // whatever its length.
  for (Phase& p : osc) p.value = rng.Uniform();
  Svf filter;
  const double lfoStart = rng.Uniform();
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    double wave = 0.0;
    for (int k = 0; k < 3; ++k) {
      const double dt = osc[k].Advance(hz * detune[k]);
      wave += Saw(osc[k].value, dt) / 3.0;
    }
    // The cutoff drifts between 950 and 1650 Hz once every four seconds; `lfoStart` is the
    // fraction of that cycle at which the note begins.
    const double cutoff = 1300.0 + 350.0 * std::sin(2.0 * kPi * (0.25 * t + lfoStart));
    out[i] = filter.Low(wave, cutoff, 0.7) * env.At(t, held) * velocity * 0.5;
  }
  return out;
}

std::vector<double> SawLead(double hz, double held, double velocity) {
  const Adsr env{0.005, 0.3, 0.8, 0.1};
  std::vector<double> out(Frames(env.Length(held)));
  Phase a;
  Phase b;
  Phase low;
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = hz * Vibrato(t, 0.22, 14.0, 6.0);
    const double da = a.Advance(f * Cents(-6.0));
    const double db = b.Advance(f * Cents(6.0));
    const double dl = low.Advance(f * 0.5);
    const double wave = 0.4 * Saw(a.value, da) + 0.4 * Saw(b.value, db) + 0.25 * Pulse(low.value, dl, 0.5);
    // Capped by pitch as in SoftLead: at 110 Hz the cutoff cannot pass 1590 Hz, while from about
    // 445 Hz up the sweep from 4600 Hz runs unhindered.
    const double cutoff = std::min(1400.0 + 3200.0 * std::exp(-t / 0.16), hz * 9.0 + 600.0);
    out[i] = filter.Low(wave, cutoff, 0.9) * env.At(t, held) * velocity * 0.45;
  }
  return out;
}

std::vector<double> ChipLead(double hz, double held, double velocity) {
  const Adsr env{0.002, 0.12, 0.75, 0.05};
  std::vector<double> out(Frames(env.Length(held)));
  Phase a;
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double dt = a.Advance(hz * Vibrato(t, 0.12, 22.0, 6.0));
    // The cutoff stays fixed, so the tone doesn't change over the note as it does in the other
    // leads.
    out[i] = filter.Low(Pulse(a.value, dt, 0.25), 5200.0, 0.7) * env.At(t, held) * velocity * 0.32;
  }
  return out;
}

std::vector<double> Arp(double hz, double held, double velocity) {
  const Adsr env{0.001, 0.1, 0.0, 0.05};
  // The envelope's sustain is zero, so a long `held` would only add silence; the buffer stops at
  // 0.35 s.
  std::vector<double> out(Frames(std::min(env.Length(held), 0.35)));
  Phase a;
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double dt = a.Advance(hz);
    const double wave = 0.6 * Pulse(a.value, dt, 0.5) + 0.4 * Saw(a.value, dt);
    const double cutoff = 1800.0 + 3500.0 * std::exp(-t / 0.04);
    out[i] = filter.Low(wave, cutoff, 0.9) * env.At(t, held) * velocity * 0.4;
  }
  return out;
}

std::vector<double> Brass(double hz, double held, double velocity) {
  const Adsr env{0.03, 0.4, 0.85, 0.35};
  std::vector<double> out(Frames(env.Length(held)));
  Phase a;
  Phase b;
  Svf filter;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double f = hz * Vibrato(t, 0.3, 12.0, 5.0);
    const double da = a.Advance(f * Cents(-5.0));
    const double db = b.Advance(f * Cents(5.0));
    const double wave = 0.5 * Saw(a.value, da) + 0.5 * Saw(b.value, db);
    const double swell = 1.0 - std::exp(-t / 0.05);
    // Brightness follows the swell: the cutoff starts at 500 Hz, reaches about 2660 Hz at 0.15 s,
    // then settles towards 2060 Hz.
    const double cutoff = 500.0 + 2600.0 * swell * (0.6 + 0.4 * std::exp(-t / 0.4));
    out[i] = filter.Low(wave, cutoff, 0.8) * env.At(t, held) * velocity * 0.5;
  }
  return out;
}

// Closes a rendered note with a short raised-cosine fade, so a note whose
// buffer ends while it still rings never ends on a click.
std::vector<double> Tapered(std::vector<double> out, double seconds) {
  // A buffer shorter than the taper is faded over its whole length; with an empty one the loop,
  // and its division by `n`, never runs.
  const size_t n = std::min(out.size(), static_cast<size_t>(seconds * kRate));
  for (size_t i = 0; i < n; ++i) {
    const double u = static_cast<double>(i) / static_cast<double>(n);
    // `i` counts back from the end, so the last sample becomes exactly zero and the gain nears 1
    // where the fade begins.
    out[out.size() - 1 - i] *= 0.5 - 0.5 * std::cos(kPi * u);
  }
  return out;
}

// Six square waves at clashing pitches: the metal of a cymbal.
double Metal(double t) {
  // Scaled by 2.1 below, these run from about 552 to 1775 Hz. The waves are computed from `t`
  // alone, with no stored phase, so a caller can raise the pitch by scaling the time, as the crash
  // does.
  static const double kHz[6] = {263.0, 400.0, 421.0, 474.0, 587.0, 845.0};
  double v = 0.0;
  for (double hz : kHz) v += std::sin(2.0 * kPi * hz * 2.1 * t) > 0.0 ? 1.0 : -1.0;
  return v / 6.0;
}

}  // namespace

std::vector<double> RenderNote(Instrument instrument, double hz, double heldSeconds, double velocity, Rng& rng) {
  switch (instrument) {
    case Instrument::SoftLead: return Tapered(SoftLead(hz, heldSeconds, velocity), 0.02);
    case Instrument::Mallet: return Tapered(Mallet(hz, heldSeconds, velocity), 0.02);
    // After two seconds the lowest partial still stands at about a fifth of its start, so it needs
    // a much longer fade than the other voices.
    case Instrument::Bell: return Tapered(Bell(hz, heldSeconds, velocity), 0.5);
    case Instrument::ElectricPiano: return Tapered(ElectricPiano(hz, heldSeconds, velocity), 0.02);
    case Instrument::RoundBass: return Tapered(RoundBass(hz, heldSeconds, velocity), 0.02);
    case Instrument::SawBass: return Tapered(SawBass(hz, heldSeconds, velocity), 0.02);
    case Instrument::Pad: return Tapered(Pad(hz, heldSeconds, velocity, rng), 0.05);
    case Instrument::SawLead: return Tapered(SawLead(hz, heldSeconds, velocity), 0.02);
    case Instrument::ChipLead: return Tapered(ChipLead(hz, heldSeconds, velocity), 0.02);
    case Instrument::Arp: return Tapered(Arp(hz, heldSeconds, velocity), 0.02);
    case Instrument::Brass: return Tapered(Brass(hz, heldSeconds, velocity), 0.03);
  }
  // Reached only by a value outside the enum, which yields an empty buffer.
  return {};
}

// Each case fills its buffer at full level, drawing one noise value per frame from `rng`; velocity
// and the closing fade are applied once at the end. `tune` affects the kick and the tom alone.
std::vector<double> RenderDrum(Drum drum, double velocity, Rng& rng, double tune) {
  auto make = [](double seconds) { return std::vector<double>(Frames(seconds)); };
  std::vector<double> out;
  switch (drum) {
    case Drum::Kick: {
      out = make(0.6);
      Phase p;
      OnePole click;
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The pitch drops from 161 to 46 Hz at a `tune` of 1, passing 88 Hz after 32 ms; this fast
        // fall gives the punch.
        p.Advance(tune * (46.0 + 115.0 * std::exp(-t / 0.032)));
        const double body = Sine(p.value) * std::exp(-t / 0.26);
        const double tick = click.Low(rng.Noise(), 2500.0) * std::exp(-t / 0.004) * 0.6;
        out[i] = Warm(body + tick, 1.5);
      }
      break;
    }
    case Drum::Snare: {
      out = make(0.35);
      Phase p;
      Svf band;
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        p.Advance(180.0 + 40.0 * std::exp(-t / 0.02));
        const double tone = Sine(p.value) * std::exp(-t / 0.05) * 0.55;
        const double rattle = band.Band(rng.Noise(), 3200.0, 0.5) * std::exp(-t / 0.12) * 0.9;
        out[i] = tone + rattle;
      }
      break;
    }
    case Drum::Clap: {
      out = make(0.35);
      Svf band;
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        double env = 0.0;
        // Three quick bursts imitate hands that don't land together. They overlap slightly: at 21
        // ms the envelope is about 1.13, the new burst plus what is left of the first two. A
        // longer tail follows at 30 ms.
        for (double at : {0.0, 0.010, 0.021}) {
          if (t >= at) env += std::exp(-(t - at) / 0.005);
        }
        if (t >= 0.03) env += 0.7 * std::exp(-(t - 0.03) / 0.11);
        out[i] = band.Band(rng.Noise(), 1150.0, 1.1) * env * 1.2;
      }
      break;
    }
    case Drum::ClosedHat:
    case Drum::OpenHat: {
      // Both hats share one recipe; just the length and the decay differ.
      const bool open = drum == Drum::OpenHat;
      out = make(open ? 0.5 : 0.12);
      Svf high;
      Svf low;
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double raw = 0.6 * Metal(t) + 0.5 * rng.Noise();
        const double env = std::exp(-t / (open ? 0.2 : 0.03));
        out[i] = low.Low(high.High(raw, 7000.0, 0.8), 12000.0) * env * 0.5;
      }
      break;
    }
    case Drum::Shaker: {
      out = make(0.1);
      Svf band;
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // The decay's clock starts when the 8 ms attack ends, so the envelope really reaches 1.
        const double env = std::min(1.0, t / 0.008) * std::exp(-std::max(0.0, t - 0.008) / 0.035);
        out[i] = band.Band(rng.Noise(), 6500.0, 0.9) * env * 0.7;
      }
      break;
    }
    case Drum::Crash: {
      out = make(2.6);
      Svf high;
      Svf low;
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double raw = 0.4 * Metal(t * 1.3) + 0.8 * rng.Noise();
        out[i] = low.Low(high.High(raw, 4500.0, 0.7), 11000.0) * std::exp(-t / 0.8) * 0.5;
      }
      break;
    }
    case Drum::Tom: {
      out = make(0.5);
      Phase p;
      OnePole noise;
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        p.Advance(tune * (100.0 + 55.0 * std::exp(-t / 0.05)));
        const double hit = noise.Low(rng.Noise(), 1800.0) * std::exp(-t / 0.008) * 0.5;
        out[i] = Sine(p.value) * std::exp(-t / 0.2) + hit;
      }
      break;
    }
    case Drum::Rim: {
      out = make(0.08);
      Phase p;
      Svf band;
      for (size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        p.Advance(820.0);
        out[i] = (0.6 * Sine(p.value) + band.Band(rng.Noise(), 1700.0, 2.0)) * std::exp(-t / 0.012);
      }
      break;
    }
  }
  // Scaling after the kick's saturation keeps its tone the same at every velocity.
  for (double& v : out) v *= velocity;
  // The crash is cut while still at about 4% of its level, hence the longer fade.
  return Tapered(std::move(out), drum == Drum::Crash ? 0.4 : 0.05);
}

}  // namespace compose
