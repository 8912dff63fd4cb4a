#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class SpriteRenderer;
}

namespace game {

// Shows an outline around the entity's sprite while the component is
// enabled. The sprite draws the outline itself; this only switches it on
// and off and sets its colour, leaving the sprite's other settings alone.
class SpriteOutline : public engine::Component {
 public:
  engine::Color color = engine::Color::White();
  // The sprite on this entity, found when the component is enabled.
  engine::Ref<engine::SpriteRenderer> spriteRenderer;

  // Writes the sprite's outline switch ("_Outline", 1 or 0) and colour
  // ("_OutlineColor").
  void UpdateOutline(bool outline);

  void OnEnable() override;
  void Update() override;
  void OnDisable() override;
};

}  // namespace game
