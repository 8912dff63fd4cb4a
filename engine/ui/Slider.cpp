/*
 * Holds a number within two bounds. Setters, drags and steps end in Set, which clamps, compares
 * and only then stores and notifies, so repeating a value raises nothing.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/Entity.h"
#include "engine/ui/ControlGroup.h"

namespace engine {

float Slider::Clamped(float value) const {
  // The bounds may be given in reverse; std::clamp needs them in order.
  const float lo = std::min(min_, max_);
  const float hi = std::max(min_, max_);
  float v = std::clamp(value, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

void Slider::Set(float value, bool notify) {
  if (std::isnan(value)) return;
  const float v = Clamped(value);
  if (v == value_) return;
  value_ = v;
  if (notify) onValueChanged.Raise(value_);
}

void Slider::SetMinValue(float minValue) {
  if (std::isnan(minValue)) return;
  min_ = minValue;
  Set(value_, true);
}

void Slider::SetMaxValue(float maxValue) {
  if (std::isnan(maxValue)) return;
  max_ = maxValue;
  Set(value_, true);
}

void Slider::SetValue(float value) { Set(value, true); }

void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

float Slider::NormalizedValue() const {
  if (max_ == min_) return 0.0f;
  // Reversed bounds work as well: from 10 to 0, the value 7.5 gives -2.5 / -10, or 0.25.
  return (value_ - min_) / (max_ - min_);
}

void Slider::SetNormalizedValue(float t) {
  if (std::isnan(t)) return;
  SetValue(min_ + std::clamp(t, 0.0f, 1.0f) * (max_ - min_));
}

void Slider::StepBy(int direction) {
  // With bounds 0 and 1 a step is 0.1; Set stops it at the ends.
  const float step = wholeNumbers ? 1.0f : (max_ - min_) / 10.0f;
  SetValue(value_ + static_cast<float>(direction) * step);
}

bool Slider::AcceptsInput() const { return interactable && IsActiveAndEnabled() && ControlGroup::AllowsInput(entity()); }

}  // namespace engine
