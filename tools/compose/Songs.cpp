/*
 * Holds six pieces of music as data, each built by its own function and returned together by
 * AllSongs. Every function sets tempo, length and effects, then adds tracks one at a time and
 * fills each with the notation writers. Song::Add returns a reference into a vector that the next
 * Add may move, so a track must be finished before the next one is added. Bars count from 0, and
 * the sections of a piece line up only because the start bars and repeat counts agree across its
 * tracks.
 */
#include "tools/compose/Songs.h"

namespace compose {

namespace {

// The delay send stays at Track's default of 0, so drums reach the reverb but not the echoes. The
// name is more than a label: with the song's name it seeds the track's random numbers, so two
// tracks of one song should not share it.
Track Drums(const char* name, Drum drum, double gainDb, double pan = 0.0, double reverb = 0.1) {
  Track t;
  t.name = name;
  t.isDrum = true;
  t.drum = drum;
  t.gainDb = gainDb;
  t.pan = pan;
  t.reverbSend = reverb;
  return t;
}

// Gain, pan, reverb and delay are all plain doubles in that order, so swapped arguments compile
// without a warning.
Track Voice(const char* name, Instrument instrument, double gainDb, double pan = 0.0, double reverb = 0.15,
            double delay = 0.0) {
  Track t;
  t.name = name;
  t.instrument = instrument;
  t.gainDb = gainDb;
  t.pan = pan;
  t.reverbSend = reverb;
  t.delaySend = delay;
  return t;
}

// Menu, first track: F major, bouncy off-beat mallets, an octave-hopping
// bass and a sunny tune. Four bars in, eight of tune, four of answer.
Song SunnyPlaza() {
  Song s;
  s.name = "menu-1";
  s.bpm = 118.0;
  s.bars = 16;
  // Only starts on odd sixteenths move, such as the shaker's ghost notes: 0.54 * 0.5 - 0.25 = 0.02
  // beats, about 10 ms at this tempo.
  s.swing = 0.54;
  s.reverbRoom = 0.55;
  s.delayBeats = 0.75;
  s.targetRmsDb = -17.5;
  // Sixteen bars, the same as s.bars; "Bb,C" counts as one. A seventeenth would be rendered into
  // the tail and folded over the opening bar.
  const std::string chords = "F Am Bb C | F Am Bb C F Dm Bb,C F | Dm Bb F C";

  Track& kick = s.Add(Drums("kick", Drum::Kick, -2.0));
  // Four-bar groups: three plain bars, then one with an extra kick on step 14 that leads into the
  // next group. The last group adds step 12 as well, to push back into the loop's start.
  Hits(kick, 0, Repeat("x.......x.......", 3) + "x.......x.....x.");
  Hits(kick, 4, Repeat("x.......x.......", 3) + "x.......x.....x.");
  Hits(kick, 8, Repeat("x.......x.......", 3) + "x.......x.....x.");
  Hits(kick, 12, Repeat("x.......x.......", 3) + "x.......x...x.x.");
  Track& clap = s.Add(Drums("clap", Drum::Clap, 0.0, 0.05, 0.2));
  // The clap takes over from the rim at bar 4 on the same steps, 4 and 12. Twelve bars from bar 4
  // end exactly at bar 16.
  Hits(clap, 4, Repeat("....x.......x...", 12));
  Track& rim = s.Add(Drums("rim", Drum::Rim, -6.0, -0.2, 0.15));
  Hits(rim, 0, Repeat("....x.......x...", 4));
  Track& hat = s.Add(Drums("hat", Drum::ClosedHat, -4.0, 0.3, 0.05));
  Hits(hat, 0, Repeat("..x...x...x...x.", 16));
  Track& shaker = s.Add(Drums("shaker", Drum::Shaker, -9.0, -0.35, 0.05));
  Hits(shaker, 4, Repeat("xgxgxgxgxgxgxgxg", 12), 0.7);

  Track& bass = s.Add(Voice("bass", Instrument::RoundBass, -1.0, 0.0, 0.03));
  // With roots placed from 36 up, an F bar plays 41 and 53 in turn, and the '5' near its end gives
  // 48.
  BassLine(bass, 0, chords, "R.8.R.8.R.8.5.8.", 36);
  Track& mallet = s.Add(Voice("mallet", Instrument::Mallet, -8.0, -0.25, 0.2, 0.12));
  StabLine(mallet, 0, chords, "..x...x...x...x.", 65, 1, 0.75);
  Track& pad = s.Add(Voice("pad", Instrument::Pad, -11.0, 0.0, 0.35));
  // Repeats the last four bars of `chords` by hand, so a change to one has to be made in the
  // other.
  PadLine(pad, 12, "Dm Bb F C", 60, 0.55);

  Track& bell = s.Add(Voice("bell", Instrument::Bell, -10.0, 0.35, 0.3, 0.2));
  Line(bell, 0,
       "F5 . . . A5 . . . C6 . . . A5 . . . | E5 . . . A5 . . . C6 . . . E6 . . . | "
       "D6 . . . Bb5 . . . F5 . . . D5 . . . | E5 . . . G5 . . . C6 . . . . . . .",
       0.7);
  Track& lead = s.Add(Voice("lead", Instrument::SoftLead, -4.5, 0.0, 0.22, 0.18));
  Line(lead, 4,
       "A4 . C5 . F5 - - . E5 . F5 . G5 - A5 - | G5 - E5 - C5 - - . . . E5 . D5 . C5 . | "
       "D5 - - . F5 - - . Bb5 - A5 - G5 - F5 - | E5 - - - G5 - - - C5 - - - . . . . | "
       "A4 . C5 . F5 - - . E5 . F5 . A5 - C6 - | Bb5 - A5 - F5 - D5 - - . F5 . A5 - - . | "
       "G5 - F5 - D5 - F5 - - . G5 . Bb5 - A5 - | F5 - - - - - - - . . A4 . C5 . E5 . | "
       "F5 - - - E5 - D5 - - - A4 - - - . . | D5 - - - C5 - Bb4 - - - F4 - - - . . | "
       "A4 - C5 - F5 - A5 - - - G5 - F5 - E5 - | G5 - - - - - - - E5 - - - C5 - . .");
  return s;
}

// Menu, second track: G major, laid back and swung, soft keys and a
// glockenspiel tune, then the tune handed to a singing lead.
Song PaperKites() {
  Song s;
  s.name = "menu-2";
  s.bpm = 100.0;
  s.bars = 16;
  s.swing = 0.62;
  s.reverbRoom = 0.65;
  s.delayBeats = 0.5;
  s.targetRmsDb = -18.0;
  const std::string chords = "G C G D | G Em C D G Bm C D | C D Em D";

  Track& kick = s.Add(Drums("kick", Drum::Kick, -3.0));
  // The kick on step 11 is an odd sixteenth and swings late. The bass plays a root on the same
  // step and is delayed by the same amount, so the two stay together.
  Hits(kick, 0, Repeat("x.......x..x....", 16));
  Track& rim = s.Add(Drums("rim", Drum::Rim, -3.0, -0.15, 0.2));
  Hits(rim, 0, Repeat("....x.......x...", 4));
  Track& clap = s.Add(Drums("clap", Drum::Clap, -2.0, 0.05, 0.25));
  Hits(clap, 4, Repeat("....x.......x...", 12));
  Track& shaker = s.Add(Drums("shaker", Drum::Shaker, -7.0, 0.3, 0.05));
  Hits(shaker, 0, Repeat("xgxgxgxgxgxgxgxg", 16), 0.7);
  Track& hat = s.Add(Drums("open hat", Drum::OpenHat, -6.0, -0.3, 0.1));
  Hits(hat, 4, Repeat("..............x.", 12));

  Track& bass = s.Add(Voice("bass", Instrument::RoundBass, 0.0, 0.0, 0.03));
  BassLine(bass, 0, chords, "R-..5-..R..R8-..", 36);
  Track& keys = s.Add(Voice("keys", Instrument::ElectricPiano, -7.0, -0.15, 0.3));
  // Each chord is held for 5 sixteenths, or 1.25 beats. The one struck on step 6 therefore lasts
  // until step 11 and overlaps the one on step 10; notes are summed, so neither cuts the other
  // off.
  StabLine(keys, 0, chords, "x.....x...x.....", 62, 5, 0.7);
  Track& pad = s.Add(Voice("pad", Instrument::Pad, -12.0, 0.1, 0.4));
  // `chords` without its first four bars, because the pad stays out of the introduction.
  PadLine(pad, 4, "G Em C D G Bm C D | C D Em D", 67, 0.5);

  Track& bell = s.Add(Voice("bell", Instrument::Bell, -7.0, 0.25, 0.3, 0.2));
  // Eight bars from bar 4, ending where the lead enters at bar 12, so the two tunes never play
  // over each other.
  Line(bell, 4,
       "B4 - D5 - G5 - - - F#5 - G5 - A5 - - - | G5 - E5 - - - B4 - - - E5 - D5 - B4 - | "
       "C5 - - - E5 - G5 - - - E5 - C5 - - - | D5 - F#5 - A5 - - - G5 - F#5 - D5 - - - | "
       "B4 - D5 - G5 - - - A5 - B5 - D6 - - - | B5 - A5 - F#5 - - - D5 - - - F#5 - - - | "
       "E5 - G5 - C6 - - - B5 - A5 - G5 - - - | A5 - - - - - - - F#5 - - - D5 - - -");
  Track& lead = s.Add(Voice("lead", Instrument::SoftLead, -3.0, -0.1, 0.25, 0.15));
  Line(lead, 12,
       "E5 - - - D5 - C5 - - - G4 - - - - - | F#5 - - - E5 - D5 - - - A4 - - - - - | "
       "G5 - - - F#5 - E5 - - - B4 - D5 - E5 - | F#5 - - - A5 - - - D5 - - - . . . .");
  return s;
}

// Arena, first track: A minor at 150, four on the floor, a pumping saw bass
// and a riff that turns into a soaring line.
Song GravityRush() {
  Song s;
  s.name = "arena-1";
  s.bpm = 150.0;
  s.bars = 24;
  s.reverbRoom = 0.5;
  s.delayBeats = 0.75;
  s.targetRmsDb = -16.5;
  // Sections of 4, 8, 8 and 4 bars, starting at 0, 4, 12 and 20. The crashes mark the last three
  // starts, and the snare fills sit in bars 11 and 19, just before two of them.
  const std::string chords = "Am F C G | Am F C G Am F C G | F G Am C F G E E | Am F C G";

  Track& kick = s.Add(Drums("kick", Drum::Kick, -2.5));
  Hits(kick, 0, Repeat("x...x...x...x...", 20) + Repeat("x.......x.......", 3) + "x.......x...x.x.");
  Track& clap = s.Add(Drums("clap", Drum::Clap, -5.0, 0.0, 0.2));
  Hits(clap, 4, Repeat("....x.......x...", 16));
  Hits(clap, 20, Repeat("........x.......", 4));
  Track& snare = s.Add(Drums("snare fill", Drum::Snare, -7.0, 0.1, 0.15));
  Hits(snare, 11, "........x.x.xxxx");
  Hits(snare, 19, "........x.x.xxxx");
  Track& open = s.Add(Drums("open hat", Drum::OpenHat, -9.0, 0.25, 0.05));
  Hits(open, 4, Repeat("..x...x...x...x.", 16));
  Track& hat = s.Add(Drums("hat", Drum::ClosedHat, -8.0, -0.25, 0.03));
  Hits(hat, 0, Repeat("xgxgxgxgxgxgxgxg", 4));
  Hits(hat, 12, Repeat("xgxgxgxgxgxgxgxg", 12));
  Track& crash = s.Add(Drums("crash", Drum::Crash, -11.0, 0.0, 0.2));
  // A pattern may stop early: one symbol places one hit and the rest of the bar stays empty.
  Hits(crash, 4, "x");
  Hits(crash, 12, "x");
  Hits(crash, 20, "x");

  Track& bass = s.Add(Voice("bass", Instrument::SawBass, -3.5, 0.0, 0.02));
  // A beat lasts 0.4 s here and the dip 0.2 s. While the kick plays on every beat, the bass note
  // on the beat drops to 0.45 of its level and the one half a beat later is back at full.
  bass.duckDepth = 0.55;
  // Starting the octave at 33 makes A the lowest root: Am sits at 33, F at 41 and E at 40.
  BassLine(bass, 0, chords, "R.R.R.R.R.R.R.8.", 33);
  Track& arp = s.Add(Voice("arp", Instrument::Arp, -2.0, 0.3, 0.15, 0.25));
  arp.duckDepth = 0.35;
  ArpLine(arp, 0, chords, "0123432101234321", 69, 0.6);
  Track& pad = s.Add(Voice("pad", Instrument::Pad, -10.0, -0.1, 0.35));
  pad.duckDepth = 0.5;
  PadLine(pad, 12, "F G Am C F G E E | Am F C G", 64, 0.55);

  Track& lead = s.Add(Voice("lead", Instrument::SawLead, -7.0, 0.0, 0.18, 0.2));
  // Three bars that are used twice, each time with a different fourth bar. The space after the
  // closing bar line matters: without it the line would stick to the next note and ParseNote would
  // throw.
  const std::string riff =
      "A4 . A4 . C5 . A4 . E5 . D5 . C5 . B4 . | A4 . A4 . C5 . A4 . F5 . E5 . C5 . A4 . | "
      "G4 . G4 . C5 . G4 . E5 . D5 . C5 . G4 . | ";
  Line(lead, 4, riff + "B4 . D5 . G5 . D5 . B4 . D5 . G5 - - - | " + riff +
                    "B4 . D5 . G5 . A5 . B5 - - - D6 - - - | "
                    "A5 - - - - - C6 - - - A5 - G5 - F5 - | G5 - - - - - D5 - - - G5 - A5 - B5 - | "
                    "C6 - - - B5 - A5 - - - E5 - - - A5 - | G5 - - - - - - - E5 - - - C5 - - - | "
                    "A5 - - - - - C6 - - - A5 - G5 - F5 - | G5 - - - - - B5 - - - D6 - - - B5 - | "
                    "G#5 - - - - - B5 - - - E6 - - - D6 - | B5 - - - - - - - G#5 - - - E5 - - -",
       0.85);
  return s;
}

// Arena, second track: D minor at 138 on a broken beat, a little console
// tune over a walking descent.
Song FlipSide() {
  Song s;
  s.name = "arena-2";
  s.bpm = 138.0;
  s.bars = 24;
  s.reverbRoom = 0.45;
  s.delayBeats = 0.5;
  s.delayFeedback = 0.3;
  s.targetRmsDb = -16.5;
  const std::string chords = "Dm C Bb A | Dm C Bb A Dm C Bb A | Bb C Dm Dm Bb C A A | Dm C Bb A";

  Track& kick = s.Add(Drums("kick", Drum::Kick, -2.0));
  Hits(kick, 0, Repeat("x......x..x.....", 23) + "x......x..x..x.x");
  Track& snare = s.Add(Drums("snare", Drum::Snare, -4.0, 0.05, 0.15));
  // 11 + 1 + 7 + 1 + 4 = 24 bars, with the fills in bars 11 and 19. A fill may run straight into
  // the next bar without a separator because Hits counts symbols one by one; Line would read the
  // joined text as one token.
  Hits(snare, 0, Repeat("....x..g.g..x..g", 11) + "....x..g.g..xxXX" + Repeat("....x..g.g..x..g", 7) +
                     "....x..g.g..xxXX" + Repeat("....x..g.g..x..g", 4));
  Track& hat = s.Add(Drums("hat", Drum::ClosedHat, -4.0, 0.25, 0.03));
  Hits(hat, 0, Repeat("x.x.x.x.x.x.x.xg", 24));
  Track& crash = s.Add(Drums("crash", Drum::Crash, -10.0, -0.1, 0.2));
  Hits(crash, 4, "x");
  Hits(crash, 12, "x");
  Hits(crash, 20, "x");

  Track& bass = s.Add(Voice("bass", Instrument::SawBass, -1.0, 0.0, 0.02));
  bass.duckDepth = 0.3;
  BassLine(bass, 0, chords, "R..R..R...8.R.5.", 36);
  Track& stab = s.Add(Voice("stab", Instrument::Mallet, -10.0, -0.3, 0.2, 0.15));
  StabLine(stab, 0, chords, "..x..x....x..x..", 62, 1, 0.7);
  Track& arp = s.Add(Voice("arp", Instrument::Arp, -1.0, 0.35, 0.12, 0.2));
  // The four-digit figure repeats on every beat. For Bb around 74 the voicing is 70, 74, 77, and
  // digit 3 wraps to 82, the lowest tone an octave up.
  ArpLine(arp, 12, "Bb C Dm Dm Bb C A A", "0123012301230123", 74, 0.55);
  Track& pad = s.Add(Voice("pad", Instrument::Pad, -11.0, 0.0, 0.35));
  PadLine(pad, 0, "Dm C Bb A", 62, 0.5);
  // A second call on the same track; the pad is silent in bars 4 to 11 between the two.
  PadLine(pad, 12, "Bb C Dm Dm Bb C A A", 62, 0.5);

  Track& lead = s.Add(Voice("lead", Instrument::ChipLead, -5.5, 0.0, 0.15, 0.22));
  // Three bars heard at bars 4, 8 and 20. The eight-bar middle section in the call below has to
  // stay at that length for the last return to meet the closing chords.
  const std::string a =
      "D5 - F5 - A5 - - . G5 . F5 . E5 . F5 . | E5 - G5 - C6 - - . Bb5 . A5 . G5 . E5 . | "
      "F5 - D5 - Bb4 - - . D5 . F5 . Bb5 . A5 . | ";
  Line(lead, 4, a + "A5 - - - C#6 - - - E6 - - - C#6 - A5 - | " + a +
                    "A5 - G5 - F5 - E5 - C#5 - - - A4 - - - | "
                    "D5 - - D5 - - F5 - - - Bb5 - A5 - F5 - | E5 - - E5 - - G5 - - - C6 - Bb5 - G5 - | "
                    "A5 - - - - - F5 - D5 - - - A4 - D5 - | F5 - E5 - D5 - C5 - D5 - - - - - - - | "
                    "D5 - - D5 - - F5 - - - Bb5 - A5 - F5 - | G5 - - G5 - - C6 - - - E6 - D6 - C6 - | "
                    "C#6 - - - A5 - - - E5 - - - G5 - - - | E5 - C#5 - A4 - C#5 - E5 - A5 - C#6 - E6 - | " +
                    a + "A5 - - - C#6 - - - E6 - - - C#6 - A5 -",
       0.85);
  return s;
}

// Arena, third track: E minor at 164, a galloping bass and a heroic line
// for the last frantic seconds of a full match.
Song TenPlayerPanic() {
  Song s;
  s.name = "arena-3";
  s.bpm = 164.0;
  s.bars = 24;
  s.reverbRoom = 0.5;
  s.delayBeats = 0.75;
  s.targetRmsDb = -16.5;
  const std::string chords = "Em C D B | Em C D B Em C D B | C D Em Em C D B B | Em C D B";

  Track& kick = s.Add(Drums("kick", Drum::Kick, -2.5));
  Hits(kick, 0, Repeat("x...x...x...x...", 20) + Repeat("x.......x.......", 4));
  Track& snare = s.Add(Drums("snare", Drum::Snare, -4.5, 0.05, 0.18));
  Hits(snare, 4, Repeat("....x.......x...", 15) + "....x.......xxxx");
  // Three bars only: bar 23 is left to the toms.
  Hits(snare, 20, Repeat("........x.......", 3));
  Track& hat = s.Add(Drums("hat", Drum::ClosedHat, -5.0, 0.25, 0.03));
  Hits(hat, 0, Repeat("x.x.x.x.x.x.x.x.", 20));
  Track& ride = s.Add(Drums("open hat", Drum::OpenHat, -8.0, -0.25, 0.05));
  Hits(ride, 12, Repeat("..x...x...x...x.", 8));
  Track& crash = s.Add(Drums("crash", Drum::Crash, -10.0, 0.0, 0.2));
  Hits(crash, 4, "x");
  Hits(crash, 12, "x");
  Track& toms = s.Add(Drums("toms", Drum::Tom, -1.0, 0.0, 0.2));
  Hits(toms, 23, "........x.x.x.x.");
  // Tuning belongs to a track, not a note, so the lower toms need their own. The two patterns
  // interlock from step 8 on, high on even steps and low on odd, giving one unbroken run of
  // sixteenths.
  Track& lowToms = s.Add(Drums("low toms", Drum::Tom, 0.0, -0.2, 0.2));
  lowToms.drumTune = 0.7;
  Hits(lowToms, 23, ".........x.x.x.x");

  Track& bass = s.Add(Voice("bass", Instrument::SawBass, -5.0, 0.0, 0.02));
  bass.duckDepth = 0.3;
  // Each beat is a root, a gap and two more roots, which makes the gallop. From 40 up, E is the
  // lowest root.
  BassLine(bass, 0, chords, "R.RRR.RRR.RRR.RR", 40);
  Track& arp = s.Add(Voice("arp", Instrument::Arp, -3.0, 0.3, 0.15, 0.2));
  ArpLine(arp, 12, "C D Em Em C D B B | Em C D B", "0123012301230123", 71, 0.55);
  Track& pad = s.Add(Voice("pad", Instrument::Pad, -12.0, -0.1, 0.35));
  pad.duckDepth = 0.4;
  PadLine(pad, 0, chords, 64, 0.5);

  Track& lead = s.Add(Voice("lead", Instrument::SawLead, -5.0, 0.0, 0.18, 0.2));
  const std::string a =
      "E5 - - - B4 - E5 - G5 - - - F#5 - E5 - | E5 - - - C5 - E5 - G5 - - - A5 - G5 - | "
      "F#5 - - - D5 - F#5 - A5 - - - B5 - A5 - | ";
  // Eight bars shared by the lead, which reaches them at bar 12 after two groups of four, and the
  // sparkle, which starts there directly. Changing the number of bars before `b` in the lead would
  // pull the two apart.
  const std::string b =
      "G5 - - - - - - - E6 - - - D6 - C6 - | D6 - - - - - - - A5 - - - B5 - C6 - | "
      "B5 - - - - - - - G5 - - - E5 - G5 - | B5 - - - - - - - - - - - . . . . | "
      "G5 - - - - - - - E6 - - - D6 - C6 - | D6 - - - - - - - F#6 - - - E6 - D6 - | "
      "D#6 - - - - - - - B5 - - - F#5 - A5 - | B5 - - - - - - - F#5 - - - D#5 - B4 -";
  Line(lead, 4, a + "F#5 - - - D#5 - F#5 - B5 - - - A5 - F#5 - | " + a +
                    "B5 - - - A5 - - - G5 - - - F#5 - D#5 - | " + b,
       0.85);
  Track& sparkle = s.Add(Voice("sparkle", Instrument::ChipLead, -14.0, 0.4, 0.2, 0.3));
  Line(sparkle, 12, b, 0.6);
  // Doubles the lead an octave higher: E6, note 88, becomes 100. It shifts whatever the track
  // holds at this point, so further lines must be written before it.
  for (NoteEvent& n : sparkle.notes) n.midi += 12.0;
  return s;
}

// The end of a match: a rising fanfare on brass over a snare roll, then the
// home chord with a crash, ringing out.
Song FinalWhistle() {
  Song s;
  s.name = "game-over";
  s.bpm = 132.0;
  s.bars = 2;
  // The ending is trimmed and faded instead of being folded onto the start, so the last chord can
  // ring into the 3 s tail.
  s.loop = false;
  s.tailSeconds = 3.0;
  s.reverbRoom = 0.7;
  s.targetRmsDb = -15.5;

  Track& roll = s.Add(Drums("roll", Drum::Snare, -9.0, 0.05, 0.2));
  // The crescendo is written in the symbols: at 0.7 a 'g' plays at 0.28, an 'x' at 0.7 and an 'X'
  // at 0.91.
  Hits(roll, 0, "g.g.x.x.xxxxXXXX", 0.7);
  Track& kick = s.Add(Drums("kick", Drum::Kick, 0.0));
  // Seventeen symbols: the last falls on the first beat of bar 1, together with the crash and the
  // final chord.
  Hits(kick, 0, "x...............x");
  Track& crash = s.Add(Drums("crash", Drum::Crash, -8.0, 0.0, 0.3));
  Hits(crash, 1, "x");
  Track& tom = s.Add(Drums("tom", Drum::Tom, -3.0, -0.1, 0.2));
  Hits(tom, 0, "............x.x.");

  Track& bass = s.Add(Voice("bass", Instrument::RoundBass, 0.0, 0.0, 0.05));
  Line(bass, 0, "C3 - - - . . . . G2 - - - . . . . | C2 - - - - - - - - - - - - - - -");
  Track& brass = s.Add(Voice("brass", Instrument::Brass, -3.0, 0.0, 0.3));
  Line(brass, 0, "G4 . C5 . E5 . G5 - - - E5 . G5 . A5 . B5 . | C6 - - - - - - - - - - - - - - -", 0.85);
  Track& chord = s.Add(Voice("brass chord", Instrument::Brass, -8.0, 0.0, 0.35));
  // Each '-' lengthens both notes. With the strike itself they last 16 sixteenths, the full bar,
  // beneath the C6 of the brass line.
  Line(chord, 1, "E5+G5 - - - - - - - - - - - - - - -", 0.7);
  Track& lowChord = s.Add(Voice("low chord", Instrument::Pad, -8.0, 0.0, 0.4));
  Line(lowChord, 1, "C4+G4+E4 - - - - - - - - - - - - - - -", 0.7);
  Track& bell = s.Add(Voice("bell", Instrument::Bell, -7.0, 0.3, 0.4));
  // The rests leave these bells only a sixteenth long; C7 answers on step 8, halfway through the
  // bar.
  Line(bell, 1, "C6+E6+G6 . . . . . . . C7 . . . . . . .", 0.75);
  return s;
}

}  // namespace

// Builds every song afresh on each call, so the caller gets its own copies. A misspelt note or
// chord in one of the pieces throws from here.
std::vector<Song> AllSongs() { return {SunnyPlaza(), PaperKites(), GravityRush(), FlipSide(), TenPlayerPanic(), FinalWhistle()}; }

}  // namespace compose
