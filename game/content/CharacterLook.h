#pragma once

namespace engine {
class Animator;
class Entity;
class Runtime;
class SpriteRenderer;
}  // namespace engine

namespace game::content {

// The name of the character's child that carries everything drawn of it.
inline constexpr const char* kLookEntity = "Look";
// Light text in play carries a dark rim of this fraction of its size and is
// never drawn smaller than this fraction of the window's height.
inline constexpr float kTextRimFraction = 0.09f;
inline constexpr float kReadableTextFraction = 0.034f;

// The character as players see it, built on `look`: a round body (returned,
// for the seat colour) with a dark outline of about 8 % of its size, two eyes
// on its front half looking where it runs, and the catching bat at its
// front. The look's own animator squashes it on landing ("Land") and
// stretches it in a flip ("Flip").
engine::SpriteRenderer& BuildLook(engine::Runtime& rt, engine::Entity& look);

// The character's states, each with its own tracks: "Player_Run" leans
// forward and bobs, "Player_HitPlayer" swings the bat sharply,
// "Player_GetHit" shakes with crossed eyes, "Player_Idle" stands upright
// and breathes.
void AddCharacterStates(engine::Animator& animator);

// A pulsing ring with sparks round the character while it is shielded.
void BuildShieldIndicator(engine::Runtime& rt, engine::Entity& shield);

}  // namespace game::content
