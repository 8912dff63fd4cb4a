/*
 * Collects marks of paint and grows one box around them as they come.
 */
#include "engine/render/PaintLayer.h"

#include <algorithm>

namespace engine {

void PaintLayer::Add(PaintMark mark) {
  if (mark.outline.size() < 3) return;
  // The first mark replaces the inverted starting box, whose minimum could otherwise never rise
  // above 1.
  if (marks_.empty()) {
    boundsMin_ = mark.outline.front();
    boundsMax_ = mark.outline.front();
  }
  for (Vec2 p : mark.outline) {
    boundsMin_ = {std::min(boundsMin_.x, p.x), std::min(boundsMin_.y, p.y)};
    boundsMax_ = {std::max(boundsMax_.x, p.x), std::max(boundsMax_.y, p.y)};
  }
  marks_.push_back(std::move(mark));
}

}  // namespace engine
