#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A burst or stream of small particles. The renderer animates them (game
// time, so a pause freezes them, and never with the game's random source);
// the game only sets colours and plays or stops it.
class ParticleSystem : public Component {
 public:
  Color startColor = Color::White();
  float ratePerSecond = 20.0f;     // a stream while playing
  int burstCount = 0;              // emitted at once when it starts playing
  float lifetimeSeconds = 1.0f;
  float speedUnitsPerSecond = 2.0f;
  float sizeUnits = 0.15f;
  bool playOnStart = true;
  bool loop = true;
  bool playing = false;
  // The look of each particle: an atlas picture ("disc", "glow", "spark"),
  // its size at the end of its life as a fraction of the start, the pull on
  // it (world units per second squared, downwards) and where it starts.
  std::string sprite = "disc";
  float endSizeFraction = 0.3f;
  float gravityUnitsPerSecondSquared = 0.0f;
  float emitRadiusUnits = 0.0f;
  // Particles follow the emitter (an aura) instead of staying where they
  // were born (a trail, a burst).
  bool localSpace = false;
  int sortingOrder = 20;

  void Play() { playing = true; }
  void Stop() { playing = false; }
  void Start() override {
    if (playOnStart) playing = true;
  }
};

}  // namespace engine
