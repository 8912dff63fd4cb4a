#pragma once

// Songs as data: tracks of notes on a grid of sixteenth notes, written in a
// small text notation, and the mixing desk that renders them.
//
// Notation, one token per sixteenth, bars separated by '|' (ignored):
//   "C5"  a note (names C D E F G A B, '#' or 'b', octave 0..8; C4 is middle C)
//   "C4+E4+G4"  several notes at once
//   "-"   holds the previous note one more sixteenth
//   "."   a rest
//   a trailing '!' plays louder, '?' softer.
// Drum lines: 'x' a hit, 'X' an accent, 'g' a ghost note, '.' nothing.

#include <string>
#include <vector>

#include "tools/compose/Dsp.h"
#include "tools/compose/Instruments.h"

namespace compose {

struct NoteEvent {
  double beat = 0.0;    // start, in beats from the start of the song
  double beats = 0.25;  // held for
  double midi = 60.0;   // pitch, or unused for drums
  double velocity = 1.0;
};

struct Track {
  std::string name;
  bool isDrum = false;
  Instrument instrument = Instrument::SoftLead;
  Drum drum = Drum::Kick;
  double drumTune = 1.0;
  std::vector<NoteEvent> notes;
  double gainDb = 0.0;
  double pan = 0.0;          // -1 left .. 1 right
  double panSpread = 0.0;    // each note placed at random within pan +- spread
  double reverbSend = 0.15;  // 0..1
  double delaySend = 0.0;    // 0..1
  double duckDepth = 0.0;    // 0..1: ducked under every kick (the pumping of dance music)
};

// A chord by name: "C", "Am", "F#m", "Bb", "G7", "Cmaj7", "Dsus4", "Bdim".
struct Chord {
  int root = 0;               // pitch class, C = 0
  std::vector<int> intervals;  // semitones above the root
};
Chord ParseChord(const std::string& name);
// The chord's tones voiced near `centerMidi` (each tone in the octave closest to it), low to high.
std::vector<int> Voicing(const Chord& chord, int centerMidi);

struct Song {
  std::string name;
  double bpm = 120.0;
  int bars = 16;
  double swing = 0.5;        // share of a pair of sixteenths the first one takes: 0.5 straight, 0.6 swung
  bool loop = true;          // rendered as a seamless loop; otherwise with its natural ending
  double tailSeconds = 3.0;  // rendered past the end for releases and echoes
  double reverbRoom = 0.6;
  double reverbDamp = 0.5;
  double reverbReturnDb = 0.0;
  double delayBeats = 0.75;
  double delayFeedback = 0.35;
  double targetRmsDb = -17.0;  // loudness the mix is brought to
  std::vector<Track> tracks;

  double BeatSeconds() const { return 60.0 / bpm; }
  Track& Add(Track track) {
    tracks.push_back(std::move(track));
    return tracks.back();
  }
};

// Writers of one line of the notation into a track, from a bar on.
void Line(Track& track, int startBar, const std::string& notation, double velocity = 0.8);
void Hits(Track& track, int startBar, const std::string& pattern, double velocity = 0.8);
// Repeats a pattern (bars of notation) n times.
std::string Repeat(const std::string& pattern, int times);

// Chord-driven writers; `chords` holds one chord per bar, or "A,B" for two
// chords in a bar, separated by spaces.
// A bass line: per-bar pattern of 'R' root, '3' third, '5' fifth, '8' octave, '7' the chord's seventh or flat seventh, '-', '.'.
void BassLine(Track& track, int startBar, const std::string& chords, const std::string& barPattern, int rootOctaveMidi,
              double velocity = 0.85);
// Sustained chords, voiced near `centerMidi`, one per chord for its length.
void PadLine(Track& track, int startBar, const std::string& chords, int centerMidi, double velocity = 0.6);
// Chords struck on the 'x' steps of a per-bar rhythm, each held for `holdSteps` sixteenths.
void StabLine(Track& track, int startBar, const std::string& chords, const std::string& rhythm, int centerMidi,
              int holdSteps = 1, double velocity = 0.7);
// Arpeggios: per-bar pattern of digits (chord tone indexes, counted upwards
// from the voicing and wrapping an octave up) or '.'.
void ArpLine(Track& track, int startBar, const std::string& chords, const std::string& pattern, int centerMidi,
             double velocity = 0.6);

// Renders and masters a song: stereo frames at kRate.
Stereo Render(const Song& song);
// The mix before mastering, of every track or of one alone (-1: all), for
// judging the balance; a lone track is still ducked under the song's kicks.
Stereo RenderMix(const Song& song, int onlyTrack = -1);

}  // namespace compose
