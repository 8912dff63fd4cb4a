#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

// Cycles the picture of a sprite through a list of frames. The frame follows
// the scaled game time, so every AnimGif with the same rate and frame count
// shows the same frame at the same moment, and all of them stop while the
// game is frozen.
class AnimGif : public engine::Component {
 public:
  std::vector<std::string> frames;  // image names in order, set in the scene
  float fps = 10.0f;                // frames per second
  // The sprite whose picture changes: the entity's own, taken before the
  // first frame; empty when the entity has none.
  engine::Ref<engine::SpriteRenderer> mat;

  // The frame shown at a game time: the whole part of time x fps, modulo
  // the number of frames; 0 without frames or with a rate that is not a
  // finite number.
  static size_t FrameIndex(double gameSeconds, float framesPerSecond, size_t frameCount);

  void Start() override;
  void Update() override;
};

}  // namespace game
