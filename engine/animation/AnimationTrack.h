#pragma once

#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// What a track animates. Moves are in the target's parent axes (world
// units, or points on the overlay), rotations in degrees, scales and alpha
// as factors; a tint multiplies the colour; a frame picks a sprite frame.
// Tracks change only what is drawn, never the transform the game and the
// physics read.
enum class TrackProperty { MoveX, MoveY, Rotate, Scale, ScaleX, ScaleY, Alpha, Tint, Frame };

struct Keyframe {
  float timeSeconds = 0.0f;
  float value = 0.0f;            // every property but Tint
  Color color = Color::White();  // Tint
};

// One animated property of the animator's entity (empty `target`) or of the
// descendant with that name. Keys are in time order; between keys the value
// moves linearly, before the first and after the last it holds.
struct AnimationTrack {
  std::string target;
  TrackProperty property = TrackProperty::MoveY;
  std::vector<Keyframe> keys;

  float Sample(float timeSeconds) const;
  Color SampleColor(float timeSeconds) const;
};

// The sum of every track on one entity this frame.
struct VisualOffset {
  Vec2 move;
  float rotationDegrees = 0.0f;
  Vec2 scale{1.0f, 1.0f};
  float alpha = 1.0f;
  Color tint = Color::White();
  int frame = -1;

  void Apply(const AnimationTrack& track, float timeSeconds);
};

}  // namespace engine
