/*
 * Advances a parameter with the frame time and folds it into 0..1 to blend between two sizes fixed
 * in Start.
 */
#include "game/behaviours/SizePingPong.h"

#include "engine/Runtime.h"

namespace game {

void SizePingPong::Start() {
  // x stands for all three axes, so an uneven scale becomes uniform at the first update.
  initialScale = transform().localScale.x;
  smallScale = {initialScale, initialScale, initialScale};
  largeScale = {largerScale, largerScale, largerScale};
  if (randomizeStartOffset) startOffset = runtime().random().Range(0.0f, 1.0f);
}

void SizePingPong::Update() {
  pingPongT += runtime().time().DeltaTime() * speed;
  // A sum of 1.25 folds back to 0.75; between scales 1 and 1.2 that gives 1.15.
  t = engine::PingPong(pingPongT + startOffset, 1.0f);
  transform().localScale = smallScale + (largeScale - smallScale) * t;
}

}  // namespace game
