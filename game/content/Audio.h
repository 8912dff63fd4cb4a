#pragma once

#include <string>

#include "engine/Math.h"

namespace engine {
class Button;
class Entity;
class Runtime;
}  // namespace engine

namespace game {
class PlayerMovement;
}

namespace game::content {

// The mixer's groups and the parameters that set them, in decibels.
inline constexpr const char* kMusicGroup = "Music";
inline constexpr const char* kEffectsGroup = "Effects";
inline constexpr const char* kMusicVolume = "MusicVolume";
inline constexpr const char* kEffectsVolume = "EffectsVolume";

// Sound effect templates. Each plays once through the "Effects" group (the
// frequent ones at a pitch of their own each time, some from several takes)
// and removes itself when it has played. To give something a sound:
//   PlaySound(runtime, kSpeedPickupSound, position);
// or, from a component below game/content, keep the template's name in a
// field set by the content builder with SoundTemplate(runtime, kX) (empty
// when the runtime has no sounds) and instance it at the moment.
inline constexpr const char* kFlipSound = "Sound_Flip";           // a rising blip
inline constexpr const char* kCatchSound = "Sound_Catch";         // the smack when a catch starts
inline constexpr const char* kSplashSound = "Sound_Splash";       // paint splashing when a catch completes
inline constexpr const char* kFreeSound = "Sound_Free";           // a caught character let free
inline constexpr const char* kBurstSound = "Sound_Burst";         // the paint burst when a caught character goes
inline constexpr const char* kSpeedPickupSound = "Sound_PickupSpeed";
inline constexpr const char* kShieldPickupSound = "Sound_PickupShield";
inline constexpr const char* kLifePickupSound = "Sound_PickupLife";
inline constexpr const char* kPortalSound = "Sound_Portal";
inline constexpr const char* kTickSound = "Sound_Tick";           // each of the last ten seconds
inline constexpr const char* kLastTickSound = "Sound_TickLast";   // each of the last three
inline constexpr const char* kReadySound = "Sound_Ready";
inline constexpr const char* kClickSound = "Sound_Click";         // a press of a menu or panel control

// Sets up the mixer's groups and, when the runtime can load sound files,
// loads the effects and registers their templates. A runtime without sound
// (the tests, the simulator) gets the groups only: no templates, no music,
// and the game makes no sounds.
void RegisterAudio(engine::Runtime& runtime);
// Whether the effect templates are registered.
bool HasSounds(const engine::Runtime& runtime);
// The template's name when the runtime has sounds, else empty.
std::string SoundTemplate(const engine::Runtime& runtime, const char* sound);
// Plays an effect once; nothing when the runtime has no sounds.
void PlaySound(engine::Runtime& runtime, const char* sound, engine::Vec2 at = {});
// A child of `parent` that plays the sound when the parent appears, for
// effect templates (the paint particles).
void AddSoundTo(engine::Runtime& runtime, engine::Entity& parent, const char* sound);
// Every press of the button plays the sound (the button keeps working
// without sounds). Press sounds outlive a scene that the press leaves.
void AddPressSound(engine::Button& button, const char* sound = kClickSound);
// The character's flip, catch and let-free sounds.
void SetCharacterSounds(engine::Runtime& runtime, PlayerMovement& movement);

// A level's sound: the music manager, the arena playlist (shuffled), the
// game-over playlist handed to the level's match controller, the countdown
// ticks and the ready control's sound. Build it after the match controller
// and the ready control.
void BuildLevelAudio(engine::Runtime& runtime);
// The menu's music, for the menu scene.
void BuildMenuAudio(engine::Runtime& runtime);

}  // namespace game::content
