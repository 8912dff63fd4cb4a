#include "game/content/Audio.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/Paths.h"
#include "engine/Runtime.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/Button.h"
#include "game/audio/CountdownTicks.h"
#include "game/audio/MusicManager.h"
#include "game/audio/MusicPlaylist.h"
#include "game/audio/PitchVariation.h"
#include "game/audio/RemoveWhenSilent.h"
#include "game/audio/SelectRandomAudioClip.h"
#include "game/match/DeathManager.h"
#include "game/match/PlayerMovement.h"
#include "game/match/ReadyButton.h"

namespace game::content {

namespace {

// Levels of the mix. The music is mastered louder than it should sit under
// play; the effects all peak at -3 dBFS and are set against each other here.
constexpr float kMenuMusicVolume = 0.6f;
constexpr float kArenaMusicVolume = 0.45f;
constexpr float kGameOverMusicVolume = 0.5f;
constexpr float kMenuFadeSeconds = 1.0f;
constexpr float kArenaFadeSeconds = 1.5f;
// Short: the arena music makes way at once, and the jingle's first notes
// are not swallowed by a slow fade-in.
constexpr float kGameOverFadeSeconds = 0.25f;
constexpr int kMusicPriority = 0;
constexpr int kCueSoundPriority = 64;  // ticks and presses above the crowd of flips

struct EffectSound {
  const char* templateName;
  std::vector<const char*> takes;  // files in assets/audio/sfx, without extension
  float volume;
  float minPitch;
  float maxPitch;
  int priority;
  bool surviveSceneLoads;
  // Two characters that catch each other in the same instant make one event:
  // a second start of the sound in the same frame stays silent rather than
  // doubling its loudness.
  bool oncePerFrame;
};

const std::vector<EffectSound>& Effects() {
  static const std::vector<EffectSound> effects = {
      {kFlipSound, {"flip"}, 0.25f, 0.88f, 1.15f, 128, false, false},
      {kCatchSound, {"catch-1", "catch-2"}, 0.42f, 0.93f, 1.07f, 128, false, true},
      {kSplashSound, {"splash-1", "splash-2", "splash-3"}, 0.45f, 0.9f, 1.1f, 128, false, true},
      {kFreeSound, {"free"}, 0.3f, 0.95f, 1.05f, 128, false, true},
      {kBurstSound, {"burst-1", "burst-2"}, 0.35f, 0.9f, 1.1f, 128, false, true},
      {kSpeedPickupSound, {"pickup-speed"}, 0.45f, 0.98f, 1.02f, 128, false, false},
      {kShieldPickupSound, {"pickup-shield"}, 0.45f, 0.98f, 1.02f, 128, false, false},
      {kLifePickupSound, {"pickup-life"}, 0.45f, 1.0f, 1.0f, 128, false, false},
      {kPortalSound, {"portal"}, 0.22f, 0.92f, 1.08f, 128, false, false},
      {kTickSound, {"tick"}, 0.65f, 1.0f, 1.0f, kCueSoundPriority, false, false},
      {kLastTickSound, {"tick-last"}, 0.75f, 1.0f, 1.0f, kCueSoundPriority, false, false},
      {kReadySound, {"ready"}, 0.45f, 1.0f, 1.0f, kCueSoundPriority, false, false},
      {kClickSound, {"click-1", "click-2"}, 0.45f, 0.97f, 1.03f, kCueSoundPriority, true, false},
  };
  return effects;
}

std::filesystem::path SoundFile(const char* folder, const char* name) {
  // The first asset folder with sounds; a clip missing there is named in
  // its error line.
  const std::filesystem::path audio = engine::FindAsset("audio").value_or(engine::AssetDirectory() / "audio");
  return audio / folder / (std::string(name) + ".ogg");
}

std::vector<engine::ClipPtr> Tracks(engine::Runtime& rt, std::initializer_list<const char*> names) {
  std::vector<engine::ClipPtr> tracks;
  for (const char* name : names) {
    // A file that did not load has said so; the list plays without it.
    if (engine::ClipPtr clip = rt.audio().LoadClip(SoundFile("music", name), engine::ClipLoading::Stream)) {
      tracks.push_back(std::move(clip));
    }
  }
  return tracks;
}

void BuildMusicManager(engine::Runtime& rt) {
  engine::Entity& e = rt.CreateEntity("MusicManager");
  auto& source = e.AddComponent<engine::AudioSource>();
  source.outputGroup = kMusicGroup;
  source.priority = kMusicPriority;
  source.playOnStart = false;
  e.AddComponent<MusicManager>();  // a later copy removes its own entity
}

MusicPlaylist& BuildPlaylist(engine::Runtime& rt, const char* name, std::vector<engine::ClipPtr> tracks, float volume,
                             float fadeSeconds) {
  auto& list = rt.CreateEntity(name).AddComponent<MusicPlaylist>();
  list.MusicList = std::move(tracks);
  list.volume = volume;
  list.FadeDuration = fadeSeconds;
  return list;
}

}  // namespace

void RegisterAudio(engine::Runtime& runtime) {
  engine::AudioMixer& mixer = runtime.audio().mixer();
  mixer.AddGroup(kMusicGroup, kMusicVolume);
  mixer.AddGroup(kEffectsGroup, kEffectsVolume);
  if (!runtime.audio().CanLoadClips()) return;
  for (const EffectSound& effect : Effects()) {
    std::vector<engine::ClipPtr> takes;
    for (const char* take : effect.takes) {
      if (engine::ClipPtr clip = runtime.audio().LoadClip(SoundFile("sfx", take))) takes.push_back(std::move(clip));
    }
    auto lastFrame = std::make_shared<uint64_t>(0);  // the frame this sound last started in
    runtime.RegisterTemplate(effect.templateName, [effect, takes, lastFrame](engine::Runtime& rt) -> engine::Entity& {
      const uint64_t frame = rt.time().FrameCount();
      const bool again = effect.oncePerFrame && *lastFrame == frame;
      *lastFrame = frame;
      engine::Entity& e = rt.CreateEntity(effect.templateName);
      auto& source = e.AddComponent<engine::AudioSource>();
      source.outputGroup = kEffectsGroup;
      source.volume = effect.volume;
      source.priority = effect.priority;
      source.playOnStart = false;
      if (effect.minPitch != 1.0f || effect.maxPitch != 1.0f) {
        auto& pitch = e.AddComponent<PitchVariation>();
        pitch.minValue = effect.minPitch;
        pitch.maxValue = effect.maxPitch;
      }
      if (!again) e.AddComponent<SelectRandomAudioClip>().availableClips = takes;
      e.AddComponent<RemoveWhenSilent>().surviveSceneLoads = effect.surviveSceneLoads;
      return e;
    });
  }
}

bool HasSounds(const engine::Runtime& runtime) { return runtime.HasTemplate(kFlipSound); }

std::string SoundTemplate(const engine::Runtime& runtime, const char* sound) {
  return HasSounds(runtime) ? std::string(sound) : std::string();
}

void PlaySound(engine::Runtime& runtime, const char* sound, engine::Vec2 at) {
  if (runtime.HasTemplate(sound)) runtime.Instantiate(sound, engine::Vec3{at});
}

void AddSoundTo(engine::Runtime& runtime, engine::Entity& parent, const char* sound) {
  if (!runtime.HasTemplate(sound)) return;
  if (engine::Entity* e = runtime.Instantiate(sound, parent.transform().Position())) e->SetParent(&parent);
}

void AddPressSound(engine::Button& button, const char* sound) {
  engine::Runtime* rt = &button.runtime();  // outlives every button
  button.onClick.Add([rt, sound] { PlaySound(*rt, sound); });
}

void SetCharacterSounds(engine::Runtime& runtime, PlayerMovement& movement) {
  movement.flipSoundTemplate = SoundTemplate(runtime, kFlipSound);
  movement.catchSoundTemplate = SoundTemplate(runtime, kCatchSound);
  movement.freedSoundTemplate = SoundTemplate(runtime, kFreeSound);
}

void BuildLevelAudio(engine::Runtime& runtime) {
  if (!HasSounds(runtime)) return;
  BuildMusicManager(runtime);
  MusicPlaylist& arena =
      BuildPlaylist(runtime, "ArenaPlaylist", Tracks(runtime, {"arena-1", "arena-2", "arena-3"}), kArenaMusicVolume,
                    kArenaFadeSeconds);
  arena.Shuffle = true;

  // Waits switched off in the level until the match controller switches it
  // on at the end of the match; then it takes over from the arena music.
  MusicPlaylist& gameOver = BuildPlaylist(runtime, "GameOverPlaylist", Tracks(runtime, {"game-over"}),
                                          kGameOverMusicVolume, kGameOverFadeSeconds);
  gameOver.Repeat = RepeatMode::None;
  gameOver.entity().SetActive(false);
  if (DeathManager* match = runtime.FindFirst<DeathManager>()) match->gameOverPlaylist = gameOver.entity();

  auto& ticks = runtime.CreateEntity("CountdownTicks").AddComponent<CountdownTicks>();
  ticks.tickSoundTemplate = kTickSound;
  ticks.lastTickSoundTemplate = kLastTickSound;

  if (ReadyButton* ready = runtime.FindFirst<ReadyButton>()) {
    if (auto* button = ready->entity().GetComponent<engine::Button>()) AddPressSound(*button, kReadySound);
  }
}

void BuildMenuAudio(engine::Runtime& runtime) {
  if (!HasSounds(runtime)) return;
  BuildMusicManager(runtime);
  BuildPlaylist(runtime, "MenuPlaylist", Tracks(runtime, {"menu-1", "menu-2"}), kMenuMusicVolume, kMenuFadeSeconds);
}

}  // namespace game::content
