#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace game {

// Pulses its entity's uniform size between its start size and a larger one.
class SizePingPong : public engine::Component {
 public:
  float largerScale = 1.2f;        // uniform local scale at the large end
  float initialScale = 0.0f;       // local scale x, taken before the first frame
  float t = 0.0f;                  // blend 0..1 of this frame
  float pingPongT = 0.0f;          // accumulated parameter
  engine::Vec3 largeScale;         // computed before the first frame
  engine::Vec3 smallScale;         // computed before the first frame
  float speed = 0.5f;              // parameter per second
  float startOffset = 0.0f;        // phase; random in [0, 1] when randomizeStartOffset
  bool randomizeStartOffset = false;

  void Start() override;
  void Update() override;
};

}  // namespace game
