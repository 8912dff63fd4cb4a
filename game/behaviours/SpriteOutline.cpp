#include "game/behaviours/SpriteOutline.h"

#include "engine/Entity.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

void SpriteOutline::UpdateOutline(bool outline) {
  engine::SpriteRenderer* sprite = spriteRenderer.get();
  if (!sprite) return;
  sprite->outline = outline;
  sprite->outlineColor = color;
}

void SpriteOutline::OnEnable() {
  spriteRenderer = entity().GetComponent<engine::SpriteRenderer>();
  UpdateOutline(true);
}

// Every frame, so a colour changed from a scene control shows at once.
void SpriteOutline::Update() { UpdateOutline(true); }

void SpriteOutline::OnDisable() { UpdateOutline(false); }

}  // namespace game
