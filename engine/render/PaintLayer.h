#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// One splash of paint: a filled outline in the space of the layer's entity.
struct PaintMark {
  std::vector<Vec2> outline;  // a simple polygon of 3 or more corners, either winding
  Color color = Color::White();
  int order = 0;              // drawing order among all marks of the scene; higher lies above
};

// Paint that sticks to its entity (a part of the arena), piling up: marks
// are only ever added. A renderer bakes each mark once into a picture and
// never visits it again: into the level's background when the entity stays
// put, into a picture of the layer's own when it moves or turns, which is
// then drawn as one quad with the entity. The marks stay listed so that a
// new picture (a new window size) can be baked from them.
class PaintLayer : public Component {
 public:
  // Where the layer's own picture is drawn among the world's sprites; at an
  // equal order it lies over them.
  int sortingOrder = 0;

  // Marks with fewer than three corners are ignored.
  void Add(PaintMark mark);
  // Oldest first; valid until the next Add.
  std::span<const PaintMark> Marks() const { return marks_; }
  size_t Count() const { return marks_.size(); }
  // The smallest box in the entity's space that holds every mark; empty
  // (min above max) without marks.
  Vec2 BoundsMin() const { return boundsMin_; }
  Vec2 BoundsMax() const { return boundsMax_; }

 private:
  std::vector<PaintMark> marks_;
  Vec2 boundsMin_{1.0f, 1.0f};
  Vec2 boundsMax_{-1.0f, -1.0f};
};

}  // namespace engine
