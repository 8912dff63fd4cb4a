#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// A picture on the screen overlay; `rect` is in reference-screen points
// (1920x1080, origin at the bottom left).
struct ScreenRect {
  Vec2 position;  // centre
  Vec2 size{100.0f, 100.0f};
};

class Image : public Component {
 public:
  Color color = Color::White();
  std::string image;   // empty draws a rounded rectangle
  ScreenRect rect;
  int sortingOrder = 0;
};

}  // namespace engine
