// gravitag-mixdown: plays a headless match with the game's own sounds and
// music and writes what a player would hear to a WAV file, mixed by OpenAL
// Soft in memory (as fast as the machine allows, the same every run for a
// seed). Then it says which sounds played how often. For judging the mix:
//   gravitag-mixdown --out match.wav && sox match.wav -n stats
#include <sndfile.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/WholeNumber.h"
#include "engine/Log.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/openal/OpenAudio.h"
#include "game/content/Audio.h"
#include "game/content/Content.h"
#include "game/content/HeadlessMatch.h"

namespace {

constexpr int kSampleRate = 44100;
constexpr float kFrameSeconds = 1.0f / 60.0f;

bool WriteWav(const std::string& path, const std::vector<float>& stereo, std::string& error) {
  SF_INFO info{};
  info.samplerate = kSampleRate;
  info.channels = 2;
  // Float samples keep anything past full scale, so a clipping mix shows.
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    error = sf_strerror(nullptr);
    return false;
  }
  const auto frames = static_cast<sf_count_t>(stereo.size() / 2);
  const bool ok = sf_writef_float(file, stereo.data(), frames) == frames;
  sf_close(file);
  if (!ok) error = "short write";
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "match.wav";
  float musicDb = 0.0f;
  float effectsDb = 0.0f;
  bool listSounds = false;
  game::content::MatchSetup setup;
  setup.frameSeconds = kFrameSeconds;
  setup.afterEndSeconds = 6.0f;  // the end-of-match jingle
  setup.seed = 1;
  CLI::App app{"Renders a headless match with the game's sounds and music to a WAV file."};
  app.add_option("--out", out, "WAV file to write (32-bit float, stereo, 44.1 kHz)");
  app.add_option("--seconds", setup.timeSeconds, "Match length in seconds")->check(CLI::Range(1.0f, 600.0f));
  app.add_option("--players", setup.players, "Human seats, 1 to 10 (pressed at random)")->check(CLI::Range(1, 10));
  app.add_option("--arena", setup.arena, "Arena to play in")->check(CLI::IsMember(game::content::ArenaNames()));
  app.add_option("--seed", setup.seed, "Seed of the random source")->check(apps::kWholeNumber);
  app.add_option("--music-db", musicDb, "The mixer's MusicVolume in dB (-80 mutes the music)");
  app.add_option("--effects-db", effectsDb, "The mixer's EffectsVolume in dB (-80 mutes the effects)");
  app.add_flag("--list-sounds", listSounds, "Print every sound effect with the time it starts at in the file");
  CLI11_PARSE(app, argc, argv);

  std::unique_ptr<engine::openal::LoopbackMix> mix;
  std::string error;
  std::vector<float> stereo;
  double owedFrames = 0.0;
  std::map<std::string, int> played;
  std::vector<std::shared_ptr<engine::LifeFlag>> seen;
  setup.prepare = [&](engine::Runtime& runtime) {
    mix = engine::openal::LoopbackMix::Attach(runtime, kSampleRate, error);
  };
  bool mixerSet = false;
  setup.afterFrame = [&](engine::Runtime& runtime) {
    if (!mix) return;
    if (!mixerSet) {
      // The groups exist once the level's content is registered.
      runtime.audio().mixer().SetFloat(game::content::kMusicVolume, musicDb);
      runtime.audio().mixer().SetFloat(game::content::kEffectsVolume, effectsDb);
      mixerSet = true;
    }
    owedFrames += static_cast<double>(kFrameSeconds) * kSampleRate;
    const int frames = static_cast<int>(owedFrames);
    owedFrames -= frames;
    mix->Render(frames, stereo);
    // Each sound effect lives as an entity named after its template while it
    // plays; a second one of the same instant stays silent and is not counted.
    std::erase_if(seen, [](const std::shared_ptr<engine::LifeFlag>& life) { return !life->alive; });
    for (engine::AudioSource* source : runtime.FindAll<engine::AudioSource>()) {
      const engine::Entity& sound = source->entity();
      if (sound.name.rfind("Sound_", 0) != 0 || !source->IsPlaying()) continue;
      const auto& life = sound.Life();
      if (std::find(seen.begin(), seen.end(), life) != seen.end()) continue;
      seen.push_back(life);
      ++played[sound.name];
      if (listSounds) std::printf("%8.3f s  %s\n", static_cast<double>(stereo.size() / 2) / kSampleRate, sound.name.c_str());
    }
  };
  const std::optional<game::content::MatchReport> report = game::content::PlayHeadlessMatch(setup, &error);
  if (!mix) {
    std::fprintf(stderr, "gravitag-mixdown: cannot mix in memory: %s\n", error.c_str());
    return 1;
  }
  if (!report) {
    std::fprintf(stderr, "gravitag-mixdown: %s\n", error.c_str());
    return 1;
  }
  if (!WriteWav(out, stereo, error)) {
    std::fprintf(stderr, "gravitag-mixdown: cannot write %s: %s\n", out.c_str(), error.c_str());
    return 1;
  }
  std::printf("%s: %.1f s of a %d-seat match in the %s, %zu catches\n", out.c_str(),
              static_cast<double>(stereo.size() / 2) / kSampleRate, report->seats, report->arena.c_str(),
              report->catches.size());
  for (const auto& [name, count] : played) std::printf("  %-20s %4d\n", name.c_str(), count);
  return 0;
}
