#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Image.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

// A line of text. In the world (`screenSpace` false) its size is in world
// units and it is drawn upright at its entity's position, whatever the
// entity's rotation, so it reads on every surface; animation tracks move it
// in world axes. On the screen overlay its entity's position and its size
// are reference-screen points (see Image.h), kept relative to `anchor`.
class TextLabel : public Component {
 public:
  std::string text;
  Color color = Color::White();
  float fontSize = 0.6f;
  TextAlign align = TextAlign::Center;
  bool screenSpace = false;
  Vec2 anchor = anchors::kCenter;
  int sortingOrder = 100;
  // A dark rim round the letters, as a fraction of the font size (0: none),
  // so light text reads on any background.
  float outlineFraction = 0.0f;
  Color outlineColor{0.04f, 0.04f, 0.07f, 1.0f};
  // The text is never drawn smaller than this fraction of the window height
  // (0: no floor), for what players must read during play.
  float minHeightFraction = 0.0f;
};

}  // namespace engine
