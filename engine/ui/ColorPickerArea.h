#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class ColorPicker;

// A part of a colour picker that a pointer drags or the focus steps
// through: the square of saturation (left to right) and value (bottom to
// top) at the picker's hue, or the bar of hues (left to right). It is
// where the Image on its entity is; the renderer draws its gradient and a
// marker at the picker's current point.
class ColorPickerArea : public Component {
 public:
  enum class Kind { SaturationValue, Hue };

  Kind kind = Kind::SaturationValue;
  Ref<ColorPicker> picker;     // may be empty once the picker is gone
  int focusPriority = 0;       // as for the other controls
  float stepFraction = 0.05f;  // one arrow press, as a fraction of the area

  // A point of the area, 0 to 1 from its left and bottom edges (clamped).
  void PickAt(Vec2 normalized);
  // Where the picker's colour lies in the area, 0 to 1.
  Vec2 Marker() const;
  // One step of an arrow key or a pad's d-pad (screen axes, y up). False
  // when the step leads out of the area (its edge is reached, or the hue
  // bar is stepped up or down), so the focus can move on.
  bool Step(Vec2 direction);

  bool AcceptsInput() const;
};

}  // namespace engine
