#pragma once

// The instruments of the game's music: each renders one note (or one drum
// hit) into a mono buffer that includes its release, at unit level.

#include <vector>

#include "tools/compose/Dsp.h"

namespace compose {

enum class Instrument {
  SoftLead,       // rounded square with a late vibrato: the menu's tune
  Mallet,         // a marimba-like knock, for bouncy off-beat chords
  Bell,           // glockenspiel
  ElectricPiano,  // soft bell-toned keys
  RoundBass,      // warm triangle bass
  SawBass,        // a plucked, filtered saw for driving bass lines
  Pad,            // slow detuned saws
  SawLead,        // bright twin saws with a filter sweep
  ChipLead,       // narrow pulse with vibrato, an old console's voice
  Arp,            // short plucky pulse for fast arpeggios
  Brass,          // swelling saws for the end-of-match fanfare
};

enum class Drum { Kick, Snare, Clap, ClosedHat, OpenHat, Shaker, Crash, Tom, Rim };

// A note of `hz` held for `heldSeconds` at a velocity of 0..1.
std::vector<double> RenderNote(Instrument instrument, double hz, double heldSeconds, double velocity, Rng& rng);
// A drum hit; `tune` scales the pitch of toms and kicks.
std::vector<double> RenderDrum(Drum drum, double velocity, Rng& rng, double tune = 1.0);

}  // namespace compose
