/*
 * Gives the sprite one colour from the list in Start; a colour listed twice is twice as likely.
 */
#include "game/behaviours/SpriteRandomColor.h"

#include "engine/Runtime.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void SpriteRandomColor::Start() {
  // An empty list has no valid index to pick, so the sprite keeps its colour.
  if (availableColors.empty()) return;
  const int pick = runtime().random().Range(0, static_cast<int>(availableColors.size()));
  if (auto* sprite = entity().GetComponent<engine::SpriteRenderer>()) sprite->color = availableColors[static_cast<size_t>(pick)];
}

}  // namespace game
