#pragma once

#include <algorithm>
#include <optional>
#include <string>

#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Runtime.h"
#include "engine/physics/PhysicsScene.h"

namespace game {

// The steps a character takes alike in a local and in an online match. Both
// character components (PlayerMovement, PlayerMovementOnline) keep the same
// fields for them, so one piece of code moves either.

// Below this fall speed a gravity switch is still allowed.
inline constexpr float kMaxSwitchFallSpeed = 4.0f;  // units per second

// The rotation, in degrees, that turns a character's feet towards `center`.
inline float RotationTowardsCenterDegrees(engine::Vec2 position, engine::Vec2 center) {
  return 90.0f + engine::AngleDegrees(center - position);
}

// The ground under a character seen by two probes, `spreadUnits` behind and
// ahead of `position`: the span from the rear hit to the front one, or none
// unless both hit. The front probe is not cast once the rear one missed.
inline std::optional<engine::Vec2> GroundSpan(engine::PhysicsScene& physics, engine::Vec2 position, engine::Vec2 right,
                                              engine::Vec2 probe, float spreadUnits, float lengthUnits,
                                              engine::physics::LayerMask groundLayerMask) {
  const auto rearHit = physics.Raycast(position - right * spreadUnits, probe, lengthUnits, groundLayerMask);
  if (!rearHit) return std::nullopt;
  const auto frontHit = physics.Raycast(position + right * spreadUnits, probe, lengthUnits, groundLayerMask);
  if (!frontHit) return std::nullopt;
  return frontHit->point - rearHit->point;
}

// Whether the character's feet (its ground check, or itself without one)
// touch the ground.
template <class Character>
bool FeetOnGround(Character& character) {
  const engine::Vec2 feet = character.groundCheck ? character.groundCheck->transform().Position().xy()
                                                  : character.transform().Position().xy();
  return character.runtime().physics().OverlapCircle(feet, character.groundRadius, character.groundLayerMask);
}

// One physics step of running along the character's right axis, no faster
// than its top speed.
template <class Character>
void RunStep(Character& character, float stepSeconds) {
  character.transform().TranslateLocalAxes({std::min(character.currentSpeed, character.maxSpeed) * stepSeconds, 0.0f});
}

// One physics step of falling: on the ground the fall stops, in the air it
// speeds up; it falls towards its feet, or away from them once switched.
template <class Character>
void FallStep(Character& character, float stepSeconds) {
  if (character.isGrounded) {
    character.gravityMoveSpeed = 0.0f;
    character.wasGrounded = true;
  } else {
    character.gravityMoveSpeed += character.gravity * stepSeconds;
  }
  const engine::Vec2 up = character.transform().Up();
  const engine::Vec2 fallDirection = character.gravitySwitched ? up : -up;
  character.transform().TranslateWorld(engine::Vec3{fallDirection * (character.gravityMoveSpeed * stepSeconds)});
}

// A switch needs a free, living character that may move, has touched the
// ground since its last switch and is not yet falling fast.
template <class Character>
bool GravitySwitchAllowed(const Character& character) {
  return !character.isDead && character.canMove && character.isFree &&
         (character.isGrounded || character.wasGrounded) && character.gravityMoveSpeed < kMaxSwitchFallSpeed;
}

// The switch itself: the character falls the other way, mirrored.
template <class Character>
void MirrorGravity(Character& character) {
  character.gravitySwitched = !character.gravitySwitched;
  character.transform().localScale.y = -character.transform().localScale.y;
  character.wasGrounded = false;
}

// A speed boost: `value` more speed from its start; at its end the speed
// never stays below normal. The component's routine waits in between.
template <class Character>
void BeginSpeedBoost(Character& character, float value) {
  character.currentSpeed += value;
}
template <class Character>
void EndSpeedBoost(Character& character, float value) {
  character.currentSpeed -= value;
  if (character.currentSpeed < character.normalSpeed) character.currentSpeed = character.normalSpeed;
}

// A shield boost of `seconds` more; the shield (and its particles) goes once
// every boost has run out. The component's routine waits in between.
template <class Character>
void BeginShieldBoost(Character& character, float seconds) {
  character.isShielded = true;
  character.shieldTime += seconds;
  if (character.shieldIndicatorParticles) character.shieldIndicatorParticles->SetActive(true);
}
template <class Character>
void EndShieldBoost(Character& character, float seconds) {
  character.shieldTime -= seconds;
  if (character.shieldTime <= 0.0f) {
    character.shieldTime = 0.0f;
    character.isShielded = false;
    if (character.shieldIndicatorParticles) character.shieldIndicatorParticles->SetActive(false);
  }
}

// Puts up one of a character's texts (its seat at its spawn, the points of a
// catch) from `textTemplate`: the template's first label shows `text` in
// `color`. A template that makes nothing shows nothing.
void ShowCharacterText(engine::Runtime& runtime, const std::string& textTemplate, engine::Vec3 position,
                       float rotationDegrees, engine::Color color, const std::string& text);

// A bot's waits between gravity switches, in seconds: a longer one first.
float FirstBotSwitchWaitSeconds(engine::Random& random);
float NextBotSwitchWaitSeconds(engine::Random& random);

}  // namespace game
