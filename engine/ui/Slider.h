#pragma once

#include "engine/Component.h"
#include "engine/Event.h"

namespace engine {

// A control that holds a value between a minimum and a maximum. Setting the
// value, from a drag or from code, notifies `onValueChanged` when the value
// changes, exactly as a player's touch does; the renderer draws it from the
// sibling Image's rect.
class Slider : public Component {
 public:
  bool interactable = true;
  int focusPriority = 0;        // as Button::focusPriority
  bool wholeNumbers = false;   // values are rounded to whole numbers
  Event<float> onValueChanged;  // the new value

  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  float Value() const { return value_; }
  // A new bound clamps the value again, which may notify.
  void SetMinValue(float minValue);
  void SetMaxValue(float maxValue);
  // Clamped to the bounds (and rounded when `wholeNumbers`); notifies when the
  // value changes. NaN is refused and changes nothing.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  // 0 at the minimum, 1 at the maximum (0 when both bounds are equal).
  float NormalizedValue() const;
  void SetNormalizedValue(float t);
  // A player's step (arrow key, pad): one whole number, or a tenth of the range.
  void StepBy(int direction);

  bool AcceptsInput() const;

 private:
  float Clamped(float value) const;
  void Set(float value, bool notify);

  float min_ = 0.0f;
  float max_ = 1.0f;
  float value_ = 0.0f;
};

}  // namespace engine
