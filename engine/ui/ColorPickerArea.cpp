/*
 * Translates between points of an area and the picker's hue, saturation and value. It holds no
 * colour itself: PickAt writes to the picker, Marker reads back from it, and Step joins the two by
 * moving the marker's point and picking there.
 */
#include "engine/ui/ColorPickerArea.h"

#include <algorithm>
#include <cmath>

#include "engine/Entity.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/ControlGroup.h"

namespace engine {

void ColorPickerArea::PickAt(Vec2 normalized) {
  ColorPicker* target = picker.get();
  if (!target || !AcceptsInput()) return;
  if (kind == Kind::Hue) {
    target->SetHue(normalized.x);
  } else {
    target->SetSaturationValue(normalized.x, normalized.y);
  }
}

Vec2 ColorPickerArea::Marker() const {
  const ColorPicker* target = picker.get();
  if (!target) return {};
  const Hsv hsv = target->GetHsv();
  return kind == Kind::Hue ? Vec2{hsv.h, 0.5f} : Vec2{hsv.s, hsv.v};
}

bool ColorPickerArea::Step(Vec2 direction) {
  if (!picker || !AcceptsInput()) return false;
  const float dx = direction.x > 0.0f ? 1.0f : (direction.x < 0.0f ? -1.0f : 0.0f);
  const float dy = direction.y > 0.0f ? 1.0f : (direction.y < 0.0f ? -1.0f : 0.0f);
  // Diagonals are refused on the hue bar too, since only its x axis carries a value.
  if (kind == Kind::Hue && dy != 0.0f) return false;
  const Vec2 at = Marker();
  // Axes that would leave the area stop the step; a diagonal needs both free.
  auto blocked = [](float from, float d) { return (d > 0.0f && from >= 1.0f) || (d < 0.0f && from <= 0.0f); };
  if (blocked(at.x, dx) || blocked(at.y, dy)) return false;
  // With the default step, 0.98 moves to 1.03 and is clamped to 1; the next step that way returns
  // false.
  PickAt({std::clamp(at.x + dx * stepFraction, 0.0f, 1.0f), std::clamp(at.y + dy * stepFraction, 0.0f, 1.0f)});
  return true;
}

bool ColorPickerArea::AcceptsInput() const {
  const ColorPicker* target = picker.get();
  // The picker and this area are checked separately, as they may sit on different entities under
  // different control groups.
  return target && target->AcceptsInput() && IsActiveAndEnabled() && ControlGroup::AllowsInput(entity());
}

}  // namespace engine
