#pragma once

#include "engine/Math.h"

namespace engine {

class Camera;
struct ScreenRect;

// A rectangle in window pixels, y down, (x, y) its top-left corner.
struct PixelRect {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  bool Contains(Vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
  Vec2 Center() const { return {x + w / 2, y + h / 2}; }
};

// Maps the overlay's reference screen (1920 by 1080 points, origin bottom
// left, y up) and the camera's world onto a window of any shape.
//
// The reference screen is scaled by the largest factor that fits it whole in
// the window. A point keeps its distance to its anchor (a place given as a
// fraction of the screen: (0, 0) bottom left, (1, 1) top right, (0.5, 0.5)
// the centre), so a rect anchored to an edge stays on that edge when the
// window is wider or taller than 16:9. On a 16:9 window every anchor gives
// the same place.
class ScreenView {
 public:
  static constexpr float kReferenceWidth = 1920.0f;
  static constexpr float kReferenceHeight = 1080.0f;

  ScreenView() = default;
  ScreenView(float windowWidthPixels, float windowHeightPixels);

  float WidthPixels() const { return width_; }
  float HeightPixels() const { return height_; }
  // Pixels per reference point.
  float Scale() const { return scale_; }

  Vec2 ToPixels(Vec2 referencePoint, Vec2 anchor) const;
  Vec2 ToReference(Vec2 pixel, Vec2 anchor) const;
  PixelRect ToPixels(const ScreenRect& rect) const;

 private:
  float width_ = kReferenceWidth;
  float height_ = kReferenceHeight;
  float scale_ = 1.0f;
};

// Where the camera puts the world in a window.
class WorldView {
 public:
  WorldView() = default;
  // Fits the camera's bounds into the window less the camera's margins.
  WorldView(const Camera& camera, const ScreenView& screen);
  // A view of `pixelsPerUnit` with the world point `center` at the pixel `at`.
  WorldView(float pixelsPerUnit, Vec2 center, Vec2 at);

  float PixelsPerUnit() const { return pixelsPerUnit_; }
  Vec2 ToPixels(Vec2 world) const;
  Vec2 ToWorld(Vec2 pixel) const;
  // The free area the bounds were fitted into, in pixels.
  const PixelRect& FitArea() const { return fitArea_; }

 private:
  float pixelsPerUnit_ = 1.0f;
  Vec2 center_;
  Vec2 at_;
  PixelRect fitArea_;
};

}  // namespace engine
