/*
 * Turns strings of notes, drum hits and chord names into timed note events, then renders those
 * events into one stereo mix. The writers (Line, Hits, BassLine and the like) only append to a
 * track, so it can be built from several calls for different bars. The chord-driven ones place
 * chords on the beat grid with PlaceChords, and all of them but PadLine then walk it a sixteenth
 * at a time with ForEachStep. RenderMix reads the finished tracks and adds shared effects; Render
 * masters the result. Bad note and chord names throw std::runtime_error while a song is being
 * written, before rendering.
 */
#include "tools/compose/Score.h"

#include <cctype>
#include <cstdint>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "tools/compose/Master.h"

namespace compose {

namespace {

// A quarter is exact in binary, so adding steps one by one never drifts off the grid.
constexpr double kStepBeats = 0.25;

std::vector<std::string> Tokens(const std::string& notation) {
  std::vector<std::string> out;
  std::istringstream in(notation);
  std::string token;
  while (in >> token) {
    // A bar line is dropped only when it stands alone between spaces; glued to a note, as in
    // "|B4", it stays in the token and ParseNote throws.
    if (token != "|") out.push_back(token);
  }
  return out;
}

int PitchClass(char letter) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
  }
  throw std::runtime_error(std::string("not a note name: ") + letter);
}

// "C#5" -> 73
int ParseNote(const std::string& text) {
  if (text.size() < 2) throw std::runtime_error("not a note: " + text);
  int pc = PitchClass(text[0]);
  size_t at = 1;
  if (text[at] == '#') {
    ++pc;
    ++at;
  } else if (text[at] == 'b') {
    // C flat gives -1 and needs no wrap: "Cb4" is 12 * 5 - 1 = 59, the B just below middle C.
    --pc;
    ++at;
  }
  if (at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at]))) throw std::runtime_error("no octave: " + text);
  const int octave = text[at] - '0';
  return 12 * (octave + 1) + pc;
}

// The chords of each bar, with the beat each starts at and how long it lasts.
struct PlacedChord {
  Chord chord;
  double beat = 0.0;
  double beats = 4.0;
};

// Splits a bar evenly between its comma-separated chords: "Bb,C" in bar 10 puts Bb at beat 40 and
// C at beat 42, two beats each.
std::vector<PlacedChord> PlaceChords(int startBar, const std::string& chords) {
  std::vector<PlacedChord> out;
  int bar = startBar;
  for (const std::string& barText : Tokens(chords)) {
    std::vector<std::string> names;
    std::stringstream parts(barText);
    std::string name;
    while (std::getline(parts, name, ',')) names.push_back(name);
    const double share = 4.0 / static_cast<double>(names.size());
    for (size_t i = 0; i < names.size(); ++i) out.push_back({ParseChord(names[i]), bar * 4.0 + share * i, share});
    ++bar;
  }
  return out;
}

// The 1e-9 slack gives a step on a boundary to the chord that starts there, even when a share such
// as 4/3 beats was rounded. `chords` must not be empty, which ForEachStep checks first.
const PlacedChord& ChordAt(const std::vector<PlacedChord>& chords, double beat) {
  for (const PlacedChord& c : chords) {
    if (beat >= c.beat - 1e-9 && beat < c.beat + c.beats - 1e-9) return c;
  }
  return chords.back();
}

// Applies a per-bar pattern over every bar the chords cover.
void ForEachStep(int startBar, const std::vector<PlacedChord>& chords, const std::string& barPattern,
                 const std::function<void(double beat, char symbol, const PlacedChord&)>& step) {
  std::string pattern;
  for (char c : barPattern) {
    if (c != ' ' && c != '|') pattern.push_back(c);
  }
  if (pattern.empty() || chords.empty()) return;
  const double endBeat = chords.back().beat + chords.back().beats;
  for (double beat = startBar * 4.0; beat < endBeat - 1e-9; beat += kStepBeats) {
    // Counts from startBar and wraps on the pattern's length, so sixteen symbols repeat every bar
    // and four repeat every beat.
    const size_t index = static_cast<size_t>(std::lround((beat - startBar * 4.0) / kStepBeats)) % pattern.size();
    step(beat, pattern[index], ChordAt(chords, beat));
  }
}

// FNV-1a: a seed from a name that is the same with every compiler.
uint64_t Fnv1a(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;
  // The unsigned char gives bytes above 127 the same value whether plain char is signed or not;
  // the product wraps at 64 bits by design.
  for (unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Returns the one note of this pitch class in the twelve from `octaveStartMidi` up. The second %
// 12 is needed because C++ keeps the sign: F from 36 is (5 - 36) % 12 = -7, then 5, so 41.
int InOctave(int pitchClass, int octaveStartMidi) {
  return octaveStartMidi + ((pitchClass - octaveStartMidi) % 12 + 12) % 12;
}

}  // namespace

Chord ParseChord(const std::string& name) {
  if (name.empty()) throw std::runtime_error("empty chord");
  Chord chord;
  chord.root = PitchClass(name[0]);
  size_t at = 1;
  if (at < name.size() && (name[at] == '#' || name[at] == 'b')) {
    chord.root += name[at] == '#' ? 1 : -1;
    ++at;
  }
  chord.root = (chord.root + 12) % 12;
  const std::string quality = name.substr(at);
  // The order is a contract: BassLine reads index 1 as the third, 2 as the fifth and 3 as the
  // seventh, so a new quality needs at least three entries in that order.
  if (quality.empty()) chord.intervals = {0, 4, 7};
  else if (quality == "m") chord.intervals = {0, 3, 7};
  else if (quality == "7") chord.intervals = {0, 4, 7, 10};
  else if (quality == "maj7") chord.intervals = {0, 4, 7, 11};
  else if (quality == "m7") chord.intervals = {0, 3, 7, 10};
  else if (quality == "sus4") chord.intervals = {0, 5, 7};
  else if (quality == "dim") chord.intervals = {0, 3, 6};
  else throw std::runtime_error("unknown chord: " + name);
  return chord;
}

// Each tone lands between centerMidi - 6 and centerMidi + 5, so the lowest note need not be the
// root: F around 65 gives 60, 65, 69, with C at the bottom. This keeps successive chords in one
// register.
std::vector<int> Voicing(const Chord& chord, int centerMidi) {
  std::vector<int> out;
  for (int interval : chord.intervals) {
    const int pc = (chord.root + interval) % 12;
    int best = InOctave(pc, centerMidi - 6);
    out.push_back(best);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string Repeat(const std::string& pattern, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += pattern + " | ";
  return out;
}

void Line(Track& track, int startBar, const std::string& notation, double velocity) {
  std::vector<size_t> sounding;  // indexes of the notes a '-' extends
  double beat = startBar * 4.0;
  for (std::string token : Tokens(notation)) {
    if (token == "-") {
      for (size_t i : sounding) track.notes[i].beats += kStepBeats;
    } else if (token == ".") {
      sounding.clear();
    } else {
      double v = velocity;
      if (token.back() == '!') {
        // Capped at full velocity: 0.85 * 1.25 would be 1.0625.
        v = std::min(1.0, velocity * 1.25);
        token.pop_back();
      } else if (token.back() == '?') {
        v = velocity * 0.6;
        token.pop_back();
      }
      sounding.clear();
      std::stringstream parts(token);
      std::string note;
      while (std::getline(parts, note, '+')) {
        // An index stays valid when push_back moves the notes to new memory; a pointer would not.
        sounding.push_back(track.notes.size());
        track.notes.push_back({beat, kStepBeats, static_cast<double>(ParseNote(note)), v});
      }
    }
    // Every token, hold and rest included, takes one sixteenth, so one left out shifts all that
    // follows, whatever the bar lines suggest.
    beat += kStepBeats;
  }
}

void Hits(Track& track, int startBar, const std::string& pattern, double velocity) {
  double beat = startBar * 4.0;
  for (char c : pattern) {
    if (c == ' ' || c == '|') continue;
    if (c == 'x') track.notes.push_back({beat, kStepBeats, 0.0, velocity});
    if (c == 'X') track.notes.push_back({beat, kStepBeats, 0.0, std::min(1.0, velocity * 1.3)});
    if (c == 'g') track.notes.push_back({beat, kStepBeats, 0.0, velocity * 0.4});
    beat += kStepBeats;
  }
}

void BassLine(Track& track, int startBar, const std::string& chords, const std::string& barPattern, int rootOctaveMidi,
              double velocity) {
  const std::vector<PlacedChord> placed = PlaceChords(startBar, chords);
  // Points into track.notes, which push_back may move, so it is set again after every push. A rest
  // clears it, and a '-' after a rest then does nothing.
  NoteEvent* last = nullptr;
  ForEachStep(startBar, placed, barPattern, [&](double beat, char symbol, const PlacedChord& pc) {
    if (symbol == '-') {
      if (last) last->beats += kStepBeats;
      return;
    }
    if (symbol == '.') {
      last = nullptr;
      return;
    }
    const int root = InOctave(pc.chord.root, rootOctaveMidi);
    int midi = root;
    switch (symbol) {
      case '3': midi = root + pc.chord.intervals[1]; break;
      case '5': midi = root + pc.chord.intervals[2]; break;
      case '8': midi = root + 12; break;
      case '7': midi = root + (pc.chord.intervals.size() > 3 ? pc.chord.intervals[3] : 10); break;
      default: break;
    }
    track.notes.push_back({beat, kStepBeats, static_cast<double>(midi), velocity});
    last = &track.notes.back();
  });
}

void PadLine(Track& track, int startBar, const std::string& chords, int centerMidi, double velocity) {
  for (const PlacedChord& pc : PlaceChords(startBar, chords)) {
    for (int midi : Voicing(pc.chord, centerMidi)) {
      // The held part stops a tenth of a beat before the next chord begins.
      track.notes.push_back({pc.beat, pc.beats - 0.1, static_cast<double>(midi), velocity});
    }
  }
}

void StabLine(Track& track, int startBar, const std::string& chords, const std::string& rhythm, int centerMidi,
              int holdSteps, double velocity) {
  const std::vector<PlacedChord> placed = PlaceChords(startBar, chords);
  ForEachStep(startBar, placed, rhythm, [&](double beat, char symbol, const PlacedChord& pc) {
    if (symbol != 'x' && symbol != 'X') return;
    const double v = symbol == 'X' ? std::min(1.0, velocity * 1.25) : velocity;
    for (int midi : Voicing(pc.chord, centerMidi)) {
      track.notes.push_back({beat, kStepBeats * holdSteps, static_cast<double>(midi), v});
    }
  });
}

void ArpLine(Track& track, int startBar, const std::string& chords, const std::string& pattern, int centerMidi,
             double velocity) {
  const std::vector<PlacedChord> placed = PlaceChords(startBar, chords);
  ForEachStep(startBar, placed, pattern, [&](double beat, char symbol, const PlacedChord& pc) {
    if (!std::isdigit(static_cast<unsigned char>(symbol))) return;
    const std::vector<int> tones = Voicing(pc.chord, centerMidi);
    const int d = symbol - '0';
    // Digits past the last tone start again an octave up. Am around 69 is voiced 64, 69, 72, so
    // digits 0 to 4 give 64, 69, 72, 76, 81; digit 0 is the lowest voiced tone, not the root.
    const int midi = tones[static_cast<size_t>(d) % tones.size()] + 12 * (d / static_cast<int>(tones.size()));
    track.notes.push_back({beat, kStepBeats, static_cast<double>(midi), velocity});
  });
}

Stereo Render(const Song& song) {
  Stereo master = RenderMix(song);
  Finish(master, song.loop, song.targetRmsDb);
  return master;
}

Stereo RenderMix(const Song& song, int onlyTrack) {
  const double beatSeconds = song.BeatSeconds();
  const double loopBeats = song.bars * 4.0;
  const auto loopFrames = static_cast<size_t>(std::lround(loopBeats * beatSeconds * kRate));
  const size_t totalFrames = loopFrames + static_cast<size_t>(song.tailSeconds * kRate);
  // Swing moves only the starts on odd sixteenths, not the lengths. With swing 0.62 the shift is
  // 0.62 * 0.5 - 0.25 = 0.06 beats, about 36 ms at 100 bpm; with 0.5 it is zero.
  auto frameOf = [&](double beat) {
    const double step = beat / kStepBeats;
    const long whole = std::lround(step);
    if (std::abs(step - static_cast<double>(whole)) < 1e-6 && (whole % 2) == 1) {
      beat += song.swing * 2.0 * kStepBeats - kStepBeats;  // the second of a pair comes late when swung
    }
    return static_cast<size_t>(std::lround(beat * beatSeconds * kRate));
  };

  // Gathered from the whole song before `onlyTrack` is looked at, and through frameOf, so ducking
  // follows the kicks as they are heard, swing included.
  std::vector<double> kicks;  // seconds
  for (const Track& t : song.tracks) {
    if (!t.isDrum || t.drum != Drum::Kick) continue;
    for (const NoteEvent& n : t.notes) kicks.push_back(static_cast<double>(frameOf(n.beat)) / kRate);
  }
  std::sort(kicks.begin(), kicks.end());
  const double loopSeconds = static_cast<double>(loopFrames) / kRate;

  Stereo master(totalFrames);
  std::vector<double> reverbIn(totalFrames, 0.0);
  Stereo delayIn(totalFrames);
  for (size_t index = 0; index < song.tracks.size(); ++index) {
    if (onlyTrack >= 0 && static_cast<size_t>(onlyTrack) != index) continue;
    const Track& track = song.tracks[index];
    // Seeding each track by name keeps its random details the same from run to run, alone or in
    // the full mix, and untouched by edits to other tracks. Renaming a song or track changes them.
    // The | 1 rules out a zero seed.
    Rng rng(Fnv1a(song.name + "/" + track.name) | 1);
    Stereo bus(totalFrames);
    const double gain = DbToGain(track.gainDb);
    for (const NoteEvent& n : track.notes) {
      const std::vector<double> mono =
          track.isDrum ? RenderDrum(track.drum, n.velocity, rng, track.drumTune)
                       : RenderNote(track.instrument, MidiToHz(n.midi), n.beats * beatSeconds, n.velocity, rng);
      const double pan = track.pan + track.panSpread * rng.Range(-1.0, 1.0);
      bus.AddMono(mono, frameOf(n.beat), gain, pan);
    }
    // The loops below index up to totalFrames, whatever length the notes left the bus.
    bus.Resize(totalFrames);
    if (track.duckDepth > 0.0 && !kicks.empty()) {
      size_t next = 0;
      for (size_t i = 0; i < totalFrames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        while (next < kicks.size() && kicks[next] <= t) ++next;
        // Before the first kick of the loop, the last kick of the previous pass.
        const double lastKick = next > 0 ? kicks[next - 1] : kicks.back() - (song.loop ? loopSeconds : 1e9);
        const double since = t - lastKick;
        // The dip fades over 0.2 s along a squared curve. At depth 0.55 the gain is 0.45 on the
        // kick, 1 - 0.55 * 0.25 = 0.8625 after 0.1 s, and 1 from 0.2 s on.
        const double shape = std::max(0.0, 1.0 - since / 0.2);
        const double g = 1.0 - track.duckDepth * shape * shape;
        bus.left[i] *= g;
        bus.right[i] *= g;
      }
    }
    for (size_t i = 0; i < totalFrames; ++i) {
      master.left[i] += bus.left[i];
      master.right[i] += bus.right[i];
      // The sends are taken after gain, pan and ducking, so a track's echoes and reverb dip with
      // it.
      reverbIn[i] += 0.5 * (bus.left[i] + bus.right[i]) * track.reverbSend;
      delayIn.left[i] += bus.left[i] * track.delaySend;
      delayIn.right[i] += bus.right[i] * track.delaySend;
    }
  }

  Reverb reverb(song.reverbRoom, song.reverbDamp, 23);
  PingPongDelay delay(song.delayBeats * beatSeconds, song.delayFeedback, 3800.0);
  const double wet = 3.0 * DbToGain(song.reverbReturnDb);
  for (size_t i = 0; i < totalFrames; ++i) {
    double rl = 0.0;
    double rr = 0.0;
    reverb.Process(reverbIn[i], rl, rr);
    double dl = 0.0;
    double dr = 0.0;
    delay.Process(delayIn.left[i], delayIn.right[i], dl, dr);
    master.left[i] += rl * wet + dl * 0.8;
    master.right[i] += rr * wet + dr * 0.8;
  }

  // Must follow the effects, because the reverb and echoes still ringing past loopFrames are part
  // of what gets folded onto the start.
  if (song.loop) FoldTail(master, loopFrames);
  else TrimEnding(master);
  return master;
}

}  // namespace compose
