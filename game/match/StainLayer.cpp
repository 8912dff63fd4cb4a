/*
 * Gives a new stain its drawing order, then hands the stain to the ArenaPaint found through its
 * parents.
 */
#include "game/match/StainLayer.h"

#include "engine/Entity.h"
#include "engine/render/SpriteRenderer.h"
#include "game/match/ArenaPaint.h"

namespace game {

void StainLayer::Start() {
  engine::SpriteRenderer* sprite = entity().GetComponent<engine::SpriteRenderer>();
  if (sprite) sprite->sortingOrder = layerIndex;
  // Advances even when there is no sprite, so used orders can have gaps.
  layerIndex += 1;
  if (!sprite) return;
  if (ArenaPaint* paint = entity().GetComponentInParent<ArenaPaint>()) paint->AddStain(entity(), *sprite);
}

}  // namespace game
