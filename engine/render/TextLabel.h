#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// A line of text. In the world (`screenSpace` false) its size is in world
// units; on the screen overlay in points of a 1080-high reference screen.
class TextLabel : public Component {
 public:
  std::string text;
  Color color = Color::White();
  float fontSize = 0.6f;
  TextAlign align = TextAlign::Center;
  bool screenSpace = false;
  int sortingOrder = 100;
};

}  // namespace engine
