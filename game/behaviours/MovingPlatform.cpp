/*
 * Computes the position afresh each frame from the start position and the game clock, so no
 * rounding error builds up in the position.
 */
#include "game/behaviours/MovingPlatform.h"

#include "engine/Runtime.h"

namespace game {

void MovingPlatform::Start() {
  initialPosition = transform().Position();
  // A full cycle, out and back, is 2 * distance long, so the draw covers both directions of
  // travel.
  if (randomizeStartOffset) startOffset = runtime().random().Range(0.0f, 2.0f * distance);
}

void MovingPlatform::Update() {
  const float gameSeconds = static_cast<float>(runtime().time().GameTime());
  // With distance 30, a travel of 40 gives 20, on the way back.
  const float p = engine::PingPong(startOffset + gameSeconds * speed, distance);
  const engine::Vec3 offset = movingVertically ? engine::Vec3{0.0f, p, 0.0f} : engine::Vec3{p, 0.0f, 0.0f};
  transform().SetPosition(initialPosition + offset);
}

}  // namespace game
