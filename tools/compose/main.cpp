// gravitag-compose: renders the game's music and sound effects from the
// scores and sound designs in this folder and writes them as OGG Vorbis
// (assets/audio/music, assets/audio/sfx). The output is the same on every
// run, so it is rendered once and kept with the game.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/compose/Effects.h"
#include "tools/compose/Master.h"
#include "tools/compose/Songs.h"

namespace {

// Vorbis quality: music keeps its highs at about 80 kbit/s; effects are
// short and mono, so they can afford more.
constexpr double kMusicQuality = 0.25;
constexpr double kEffectQuality = 0.5;

// Makes the missing folders first, then encodes. A failed encode goes to stderr and comes back as
// false instead of ending the run, so the caller can go on to the next piece.
bool Write(const std::filesystem::path& file, const compose::Stereo& audio, int channels, double quality) {
  std::string error;
  std::filesystem::create_directories(file.parent_path());
  if (!compose::WriteSound(file, audio, channels, quality, error)) {
    std::fprintf(stderr, "gravitag-compose: cannot write %s: %s\n", file.c_str(), error.c_str());
    return false;
  }
  return true;
}

// Call this after Write: the size is read back from the file on disk, and counts as 0 if no file
// is there. The levels come from the samples in memory, before Vorbis encoding.
void Report(const std::string& name, const compose::Stereo& audio, const std::filesystem::path& file, bool loop) {
  const compose::Levels levels = compose::Measure(audio);
  const auto bytes = std::filesystem::exists(file) ? std::filesystem::file_size(file) : 0;
  // The seam ratio matters only for loops. Cut to four characters, 1.023456 prints as "seam 1.02",
  // nine characters wide, and the nine blanks for other sounds keep the size column aligned.
  std::printf("%-14s %6.2f s  peak %6.1f dBFS  rms %6.1f dBFS  %s  %7.1f KiB\n", name.c_str(),
              static_cast<double>(audio.Frames()) / compose::kRate, levels.peakDb, levels.rmsDb,
              loop ? ("seam " + std::to_string(levels.seamRatio).substr(0, 4)).c_str() : "         ",
              static_cast<double>(bytes) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "assets/audio";
  std::string wavOut;
  std::string only;
  bool stems = false;
  CLI::App app{"Renders Gravitag's music and sound effects."};
  app.add_option("--out", out, "Folder for the OGG files (music/ and sfx/ are made inside)");
  app.add_option("--wav", wavOut, "Also write 16-bit WAV copies here, to listen to or measure");
  app.add_option("--only", only, "Render only the piece or effect of this name");
  app.add_flag("--stems", stems, "Also print each track's level against its whole mix");
  // Returns from main on --help or a bad option, before anything is rendered or written.
  CLI11_PARSE(app, argc, argv);

  bool ok = true;
  for (const compose::Song& song : compose::AllSongs()) {
    if (!only.empty() && song.name != only) continue;
    const compose::Stereo audio = compose::Render(song);
    const std::filesystem::path file = std::filesystem::path(out) / "music" / (song.name + ".ogg");
    // Write stands left of && so that it still runs after an earlier failure; the other way round,
    // one bad file would skip all later ones.
    ok = Write(file, audio, 2, kMusicQuality) && ok;
    if (!wavOut.empty()) ok = Write(std::filesystem::path(wavOut) / "music" / (song.name + ".wav"), audio, 2, 0.0) && ok;
    Report(song.name, audio, file, song.loop);
    if (!stems) continue;
    // The reference comes from RenderMix, like the solos below, so both sides of the comparison
    // take the same path.
    const compose::Stereo mix = compose::RenderMix(song);
    const double mixDb = compose::Measure(mix).rmsDb;
    const double mixHeardDb = compose::WeightedRmsDb(mix);
    for (size_t i = 0; i < song.tracks.size(); ++i) {
      const compose::Stereo solo = compose::RenderMix(song, static_cast<int>(i));
      const compose::Levels alone = compose::Measure(solo);
      // Subtracting decibels gives a ratio: a track at -20 dB in a mix at -14 dB prints -6.0,
      // about half the amplitude. The peak is also set against the mix's RMS, not its peak, so it
      // can be above zero.
      std::printf("    %-12s %6.1f dB against the mix, %6.1f dB as heard (peak %6.1f)\n", song.tracks[i].name.c_str(),
                  alone.rmsDb - mixDb, compose::WeightedRmsDb(solo) - mixHeardDb, alone.peakDb - mixDb);
    }
  }
  for (const compose::Effect& effect : compose::AllEffects()) {
    if (!only.empty() && effect.name != only) continue;
    compose::Stereo audio;
    // Effects are mono; both sides get the same samples to fit Stereo, and the files are written
    // with one channel.
    audio.left = effect.samples;
    audio.right = effect.samples;
    const std::filesystem::path file = std::filesystem::path(out) / "sfx" / (effect.name + ".ogg");
    ok = Write(file, audio, 1, kEffectQuality) && ok;
    if (!wavOut.empty()) ok = Write(std::filesystem::path(wavOut) / "sfx" / (effect.name + ".wav"), audio, 1, 0.0) && ok;
    Report(effect.name, audio, file, false);
  }
  return ok ? 0 : 1;
}
