#pragma once

// The last steps of every piece: the loop folded shut, the level set and the
// peaks kept under full scale; then the numbers that say whether it worked,
// and the file written.

#include <filesystem>
#include <string>
#include <vector>

#include "tools/compose/Dsp.h"

namespace compose {

// Adds everything rendered past `loopFrames` (releases, echoes) back onto the
// start and cuts the buffer there, so the file plays round without a seam.
void FoldTail(Stereo& audio, size_t loopFrames);
// Cuts the silence after a piece's natural ending and closes it with a short fade.
void TrimEnding(Stereo& audio);
// Takes out rumble below 30 Hz, brings the mix to `targetRmsDb` and rounds off
// any peak above -6 dBFS so nothing reaches -1 dBFS. Every step is either
// memoryless or started from the loop's end, so a loop stays seamless.
void Finish(Stereo& audio, bool loop, double targetRmsDb);

struct Levels {
  double peakDb = -200.0;
  double rmsDb = -200.0;
  // The step from the last frame to the first, against the largest step
  // between neighbours inside the file: about 1 or less for a clean loop.
  double seamRatio = 0.0;
};
Levels Measure(const Stereo& audio);
// RMS after the ear's A-weighting (0 dB at 1 kHz), of both sides: how loud a
// part sounds rather than how much energy it carries (a kick carries a lot).
double WeightedRmsDb(const Stereo& audio);

// OGG Vorbis (quality 0..1) or, for a .wav path, 16-bit WAV. False with a message on failure.
bool WriteSound(const std::filesystem::path& path, const Stereo& audio, int channels, double quality, std::string& error);

}  // namespace compose
