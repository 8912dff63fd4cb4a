#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class SpriteShape { Rectangle, Circle, Triangle, Polygon, Capsule };

// A picture drawn from a shape (or a named image) in the entity's space. The
// renderer draws enabled sprites on active entities by sortingOrder.
class SpriteRenderer : public Component {
 public:
  Color color = Color::White();
  int sortingOrder = 0;
  SpriteShape shape = SpriteShape::Rectangle;
  Vec2 size{1.0f, 1.0f};           // in world units, before the entity's scale
  std::vector<Vec2> points;        // for SpriteShape::Polygon, local units
  std::string image;               // optional image name; empty draws the shape
  bool outline = false;
  Color outlineColor = Color::White();
};

}  // namespace engine
