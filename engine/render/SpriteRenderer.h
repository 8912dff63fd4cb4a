#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class SpriteShape { Rectangle, Circle, Triangle, Polygon, Capsule, RoundedBox };

// A picture drawn from a shape (or a named image of the renderer's atlas) in
// the entity's space. The renderer draws enabled sprites on active entities
// by sortingOrder; the colour tints the shape (white parts take the colour,
// black parts stay black).
class SpriteRenderer : public Component {
 public:
  Color color = Color::White();
  int sortingOrder = 0;
  SpriteShape shape = SpriteShape::Rectangle;
  Vec2 size{1.0f, 1.0f};           // in world units, before the entity's scale
  std::vector<Vec2> points;        // for SpriteShape::Polygon, local units
  std::string image;               // optional image name; empty draws the shape
  // Frames an animation track can swap between (image names); `frame` picks
  // one, -1 draws `image` or the shape.
  std::vector<std::string> frames;
  int frame = -1;
  float cornerUnits = 0.2f;        // corner radius of SpriteShape::RoundedBox
  bool outline = false;
  Color outlineColor = Color::White();
  float outlineUnits = 0.08f;      // width of the outline round the shape
  // Never moves, changes or goes away while the level lasts (arena walls,
  // paint stains): drawn once into the level's background layer, beneath
  // every other sprite.
  bool isStatic = false;
};

}  // namespace engine
