/*
 * Recolours a menu figure sprite by sprite: the bat is recognised by its entity name, and for the
 * other parts an empty image name decides between the full colour and the alpha alone.
 */
#include "game/menu/MenuFigure.h"

#include "engine/Entity.h"
#include "engine/render/SpriteRenderer.h"

namespace game {

namespace {

bool IsBat(const engine::Entity& e) { return e.name == kBaseballBatPart; }

}  // namespace

void TintMenuFigure(engine::Entity& figure, engine::Color color, std::optional<engine::Color> batColor) {
  for (engine::SpriteRenderer* sprite : figure.GetComponentsInChildren<engine::SpriteRenderer>()) {
    if (IsBat(sprite->entity())) {
      if (batColor) sprite->color = *batColor;
      continue;
    }
    if (sprite->image.empty()) {
      sprite->color = color;
    } else {
      sprite->color.a = color.a;
    }
  }
}

}  // namespace game
