#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// Places on the screen to anchor a rect to, as fractions of the screen
// (x from the left, y from the bottom); see ScreenView in engine/render/View.h.
namespace anchors {
inline constexpr Vec2 kCenter{0.5f, 0.5f};
inline constexpr Vec2 kTop{0.5f, 1.0f};
inline constexpr Vec2 kBottom{0.5f, 0.0f};
inline constexpr Vec2 kLeft{0.0f, 0.5f};
inline constexpr Vec2 kRight{1.0f, 0.5f};
inline constexpr Vec2 kTopLeft{0.0f, 1.0f};
inline constexpr Vec2 kTopRight{1.0f, 1.0f};
inline constexpr Vec2 kBottomLeft{0.0f, 0.0f};
inline constexpr Vec2 kBottomRight{1.0f, 0.0f};
}  // namespace anchors

// A rect on the screen overlay in reference-screen points (1920x1080, origin
// at the bottom left). On a window of another shape the rect keeps its
// distance to its anchor; the default, the centre, places it as on a 16:9
// window with the reference screen fitted in the middle.
struct ScreenRect {
  Vec2 position;  // centre
  Vec2 size{100.0f, 100.0f};
  Vec2 anchor = anchors::kCenter;
};

// A picture on the screen overlay. `image` names a picture of the renderer's
// atlas ("disc", "ring", "glow", ...); empty draws a rounded rectangle with
// corners of `cornerPoints`.
class Image : public Component {
 public:
  Color color = Color::White();
  std::string image;
  ScreenRect rect;
  int sortingOrder = 0;
  float cornerPoints = 16.0f;
  // A dark edge round the picture, in points (0: none).
  float outlinePoints = 0.0f;
  Color outlineColor{0.05f, 0.05f, 0.08f, 1.0f};
};

}  // namespace engine
