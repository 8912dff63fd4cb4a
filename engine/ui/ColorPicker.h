#pragma once

#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Math.h"

namespace engine {

// Hue, saturation and value, each from 0 to 1 (hue 0 and 1 are both red).
struct Hsv {
  float h = 0.0f;
  float s = 0.0f;
  float v = 0.0f;
};
Hsv RgbToHsv(Color color);
Color HsvToRgb(Hsv hsv, float alpha = 1.0f);

// A colour picker: one colour, edited by hue and by saturation and value
// (its ColorPickerArea parts, a hue bar and a square), or taken from a few
// preset swatches. Setting the colour, from a drag or from code, notifies
// `onColorChanged` when the colour changes, exactly as a player's touch
// does. The picker keeps its hue while the colour is grey or black, so a
// drag through white does not lose it. Alpha is kept as set.
class ColorPicker : public Component {
 public:
  bool interactable = true;
  Event<Color> onColorChanged;  // the new colour
  std::vector<Color> swatches;  // the presets, in the order shown

  Color GetColor() const { return color_; }
  // A colour with a channel that is not a number is refused and changes
  // nothing; channels are clamped to 0..1.
  void SetColor(Color color);
  void SetColorWithoutNotify(Color color);

  Hsv GetHsv() const { return hsv_; }
  // Each clamped to 0..1; the colour follows and notifies when it changes.
  void SetHue(float hue);
  void SetSaturationValue(float saturation, float value);
  // Takes the swatch's colour (its alpha too); false for an index outside.
  bool PickSwatch(int index);

  bool AcceptsInput() const;

 private:
  void Set(Color color, bool notify);
  void SetFromHsv(Hsv hsv);

  Color color_ = Color::White();
  Hsv hsv_{0.0f, 0.0f, 1.0f};
};

}  // namespace engine
