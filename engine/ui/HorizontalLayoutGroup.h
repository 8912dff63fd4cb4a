#pragma once

#include "engine/Component.h"

namespace engine {

// Lays the entity's active children out in a row, left to right, inside the
// entity's own screen rect. The UI pass places them; the game only sets
// these fields.
class HorizontalLayoutGroup : public Component {
 public:
  float spacing = 8.0f;               // reference-screen points between children
  float paddingLeft = 0.0f;           // reference-screen points
  float paddingRight = 0.0f;
  // When set, the group gives every child the same width so they all fit;
  // otherwise each child keeps its own width (and may run past the end).
  bool childControlWidth = false;
};

}  // namespace engine
