#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A burst or stream of small particles. The renderer animates them; the game
// only sets colours and plays or stops it.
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

  void Play() { playing = true; }
  void Stop() { playing = false; }
  void Start() override {
    if (playOnStart) playing = true;
  }
};

}  // namespace engine
