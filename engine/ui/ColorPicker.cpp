/*
 * Keeps a colour in two forms, RGB with alpha in color_ and hue, saturation and value in hsv_.
 * Colours from code or swatches go through Set, which derives hsv_ from RGB; edits by hue or by
 * saturation and value go through SetFromHsv, which derives RGB from hsv_. Both store the new
 * state before raising the event, so a listener reads the new colour.
 */
#include "engine/ui/ColorPicker.h"

#include <algorithm>
#include <cmath>

#include "engine/Entity.h"
#include "engine/ui/ControlGroup.h"

namespace engine {

namespace {

float Clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }

}  // namespace

Hsv RgbToHsv(Color c) {
  const float r = Clamp01(c.r);
  const float g = Clamp01(c.g);
  const float b = Clamp01(c.b);
  const float hi = std::max({r, g, b});
  const float lo = std::min({r, g, b});
  const float range = hi - lo;
  Hsv out;
  out.v = hi;
  // Black has hi at 0, so this avoids dividing by zero.
  out.s = hi > 0.0f ? range / hi : 0.0f;
  if (range <= 0.0f) return out;
  float sixths = 0.0f;  // hue in sixths of the circle
  if (hi == r) {
    sixths = (g - b) / range;
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives -0.5, which wraps to 5.5 and a hue
    // of about 0.917.
    if (sixths < 0.0f) sixths += 6.0f;
  } else if (hi == g) {
    sixths = (b - r) / range + 2.0f;
  } else {
    sixths = (r - g) / range + 4.0f;
  }
  out.h = sixths / 6.0f;
  return out;
}

Color HsvToRgb(Hsv hsv, float alpha) {
  const float h = Clamp01(hsv.h);
  const float s = Clamp01(hsv.s);
  const float v = Clamp01(hsv.v);
  // Hue 1 wraps to 0; as 6 sixths it would land in the default case and come out magenta instead
  // of red.
  const float sixths = h >= 1.0f ? 0.0f : h * 6.0f;
  const int sector = static_cast<int>(sixths);
  const float f = sixths - static_cast<float>(sector);
  const float p = v * (1.0f - s);
  const float q = v * (1.0f - s * f);
  const float t = v * (1.0f - s * (1.0f - f));
  // For example, hue 0.5 at full saturation and value gives sector 3 with f 0, so p is 0, q is 1
  // and the result is cyan (0, 1, 1).
  switch (sector) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
  }
}

void ColorPicker::Set(Color color, bool notify) {
  if (std::isnan(color.r) || std::isnan(color.g) || std::isnan(color.b) || std::isnan(color.a)) return;
  color = {Clamp01(color.r), Clamp01(color.g), Clamp01(color.b), Clamp01(color.a)};
  const Hsv hsv = RgbToHsv(color);
  // Grey has no hue and black no saturation: keep what the picker showed.
  if (hsv.v > 0.0f) {
    if (hsv.s > 0.0f) hsv_.h = hsv.h;
    hsv_.s = hsv.s;
  }
  hsv_.v = hsv.v;
  if (color == color_) return;
  color_ = color;
  if (notify) onColorChanged.Raise(color_);
}

void ColorPicker::SetColor(Color color) { Set(color, true); }

void ColorPicker::SetColorWithoutNotify(Color color) { Set(color, false); }

void ColorPicker::SetFromHsv(Hsv hsv) {
  // Stored even when the colour stays the same: on black, a hue drag moves the marker without an
  // event and shows once value rises.
  hsv_ = hsv;
  const Color color = HsvToRgb(hsv_, color_.a);
  if (color == color_) return;
  color_ = color;
  onColorChanged.Raise(color_);
}

void ColorPicker::SetHue(float hue) {
  if (std::isnan(hue)) return;
  SetFromHsv({Clamp01(hue), hsv_.s, hsv_.v});
}

void ColorPicker::SetSaturationValue(float saturation, float value) {
  if (std::isnan(saturation) || std::isnan(value)) return;
  SetFromHsv({hsv_.h, Clamp01(saturation), Clamp01(value)});
}

bool ColorPicker::PickSwatch(int index) {
  if (index < 0 || index >= static_cast<int>(swatches.size())) return false;
  SetColor(swatches[static_cast<size_t>(index)]);
  return true;
}

bool ColorPicker::AcceptsInput() const { return interactable && IsActiveAndEnabled() && ControlGroup::AllowsInput(entity()); }

}  // namespace engine
