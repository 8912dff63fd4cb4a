/*
 * Computes the frame from the clock at every update instead of counting frames, so a slow frame
 * skips pictures rather than delaying the cycle.
 */
#include "game/behaviours/AnimGif.h"

#include <cmath>

#include "engine/Runtime.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

size_t AnimGif::FrameIndex(double gameSeconds, float framesPerSecond, size_t frameCount) {
  if (frameCount == 0) return 0;
  // At 10 frames per second, 1.27 s gives 12; with 5 frames that is index 2.
  const double frame = std::floor(gameSeconds * static_cast<double>(framesPerSecond));
  if (!std::isfinite(frame)) return 0;
  // fmod keeps the sign of a negative rate; bring it back into the range.
  double index = std::fmod(frame, static_cast<double>(frameCount));
  // With 4 frames, frame -1 leaves -1 here and becomes 3.
  if (index < 0.0) index += static_cast<double>(frameCount);
  return static_cast<size_t>(index);
}

void AnimGif::Start() {
  if (!mat) mat = entity().GetComponent<engine::SpriteRenderer>();
}

void AnimGif::Update() {
  engine::SpriteRenderer* sprite = mat.get();
  if (!sprite || frames.empty()) return;
  sprite->image = frames[FrameIndex(runtime().time().GameTime(), fps, frames.size())];
}

}  // namespace game
