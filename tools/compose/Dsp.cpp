/*
 * Implements the composer's reverb, its ping-pong delay and the mixing of mono signals into a
 * stereo buffer. Both effects work sample by sample on circular buffers: the oldest value is read,
 * then overwritten, so the buffer length is the delay. Their state carries over from call to call,
 * so samples must be fed in order.
 */
#include "tools/compose/Dsp.h"

namespace compose {

namespace {

// Delays in samples at 44.1 kHz.
constexpr int kCombTunings[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTunings[4] = {556, 441, 341, 225};
constexpr double kReverbInputGain = 0.015;

}  // namespace

Reverb::Reverb(double roomSize, double damping, int spread) {
  // The clamp keeps feedback between 0.7 and 0.98, below 1, so the combs die away; a room size of
  // 0.5 gives 0.84.
  feedback_ = 0.7 + 0.28 * std::clamp(roomSize, 0.0, 1.0);
  damp_ = 0.4 * std::clamp(damping, 0.0, 1.0);
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 8; ++i) combs_[side][i].buffer.assign(static_cast<size_t>(kCombTunings[i] + side * spread), 0.0);
    for (int i = 0; i < 4; ++i) {
      allpasses_[side][i].buffer.assign(static_cast<size_t>(kAllpassTunings[i] + side * spread), 0.0);
    }
  }
}

// `store` is a one-pole low-pass inside the loop, so high tones fade faster with each pass; a damp
// of 0 leaves them alone.
double Reverb::RunComb(Comb& c, double in, double feedback, double damp) {
  const double out = c.buffer[c.index];
  c.store = out * (1.0 - damp) + c.store * damp;
  c.buffer[c.index] = in + c.store * feedback;
  if (++c.index == c.buffer.size()) c.index = 0;
  return out;
}

double Reverb::RunAllpass(Allpass& a, double in) {
  const double buffered = a.buffer[a.index];
  const double out = buffered - in;
  a.buffer[a.index] = in + buffered * 0.5;
  if (++a.index == a.buffer.size()) a.index = 0;
  return out;
}

// The eight combs run side by side on the same input and are summed; the four allpasses then run
// one after another on that sum.
void Reverb::Process(double in, double& left, double& right) {
  const double input = in * kReverbInputGain;
  double out[2] = {0.0, 0.0};
  for (int side = 0; side < 2; ++side) {
    for (Comb& c : combs_[side]) out[side] += RunComb(c, input, feedback_, damp_);
    for (Allpass& a : allpasses_[side]) out[side] = RunAllpass(a, out[side]);
  }
  left = out[0];
  right = out[1];
}

PingPongDelay::PingPongDelay(double seconds, double feedback, double toneHz)
    : left_(static_cast<size_t>(seconds * kRate), 0.0),
      right_(static_cast<size_t>(seconds * kRate), 0.0),
      feedback_(feedback),
      toneHz_(toneHz) {}

void PingPongDelay::Process(double inLeft, double inRight, double& outLeft, double& outRight) {
  outLeft = left_[index_];
  outRight = right_[index_];
  const double mono = 0.5 * (inLeft + inRight);
  left_[index_] = toneLeft_.Low(mono + outRight * feedback_, toneHz_);
  right_[index_] = toneRight_.Low(outLeft * feedback_, toneHz_);
  if (++index_ == left_.size()) index_ = 0;
}

void Stereo::AddMono(const std::vector<double>& mono, size_t at, double gain, double pan) {
  // Pan -1 .. 1 becomes an angle of 0 .. 90 degrees. The factor sqrt(2) makes the centre neutral:
  // both sides get cos(45°) * 1.414 = 1 times the gain, while a hard pan gives 1.414 and 0.
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
  const double gl = gain * std::cos(angle) * std::sqrt(2.0);
  const double gr = gain * std::sin(angle) * std::sqrt(2.0);
  // The buffer grows to fit a signal that runs past its end; what is already mixed stays.
  if (at + mono.size() > Frames()) Resize(at + mono.size());
  for (size_t i = 0; i < mono.size(); ++i) {
    left[at + i] += mono[i] * gl;
    right[at + i] += mono[i] * gr;
  }
}

}  // namespace compose
