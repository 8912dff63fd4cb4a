/*
 * Converts points between three spaces: the overlay's reference screen, the camera's world and
 * window pixels. A ScreenView is made from the window size first. A WorldView then takes its scale
 * to turn the camera's margins from points into pixels, before fitting the world into what is
 * left. Each pair of conversions undoes the other, and the y axis flips on the way because pixels
 * run downwards.
 */
#include "engine/render/View.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/ui/Image.h"

namespace engine {

// Sizes below one pixel count as one, so the scale stays above zero and ToReference can divide by
// it.
ScreenView::ScreenView(float windowWidthPixels, float windowHeightPixels)
    : width_(std::max(1.0f, windowWidthPixels)), height_(std::max(1.0f, windowHeightPixels)) {
  scale_ = std::min(width_ / kReferenceWidth, height_ / kReferenceHeight);
}

// On a 2560 by 1080 window the scale is 1. The point (1900, 540) anchored at (1, 0.5) lies 20
// points left of its anchor, and so lands at pixel (2540, 540).
Vec2 ScreenView::ToPixels(Vec2 referencePoint, Vec2 anchor) const {
  const Vec2 anchorReference{anchor.x * kReferenceWidth, anchor.y * kReferenceHeight};
  const Vec2 anchorPixel{anchor.x * width_, (1.0f - anchor.y) * height_};
  const Vec2 d = referencePoint - anchorReference;
  return {anchorPixel.x + d.x * scale_, anchorPixel.y - d.y * scale_};
}

Vec2 ScreenView::ToReference(Vec2 pixel, Vec2 anchor) const {
  const Vec2 anchorReference{anchor.x * kReferenceWidth, anchor.y * kReferenceHeight};
  const Vec2 anchorPixel{anchor.x * width_, (1.0f - anchor.y) * height_};
  return {anchorReference.x + (pixel.x - anchorPixel.x) / scale_, anchorReference.y - (pixel.y - anchorPixel.y) / scale_};
}

PixelRect ScreenView::ToPixels(const ScreenRect& rect) const {
  const Vec2 c = ToPixels(rect.position, rect.anchor);
  const float w = rect.size.x * scale_;
  const float h = rect.size.y * scale_;
  return {c.x - w / 2, c.y - h / 2, w, h};
}

WorldView::WorldView(const Camera& camera, const ScreenView& screen) {
  const float s = screen.Scale();
  fitArea_.x = camera.marginLeftPoints * s;
  fitArea_.y = camera.marginTopPoints * s;
  fitArea_.w = std::max(1.0f, screen.WidthPixels() - (camera.marginLeftPoints + camera.marginRightPoints) * s);
  fitArea_.h = std::max(1.0f, screen.HeightPixels() - (camera.marginTopPoints + camera.marginBottomPoints) * s);
  // Floors on the bounds and on the fit area keep pixelsPerUnit_ finite and positive, which
  // ToWorld needs for its division.
  const Vec2 size{std::max(1e-3f, camera.boundsMax.x - camera.boundsMin.x), std::max(1e-3f, camera.boundsMax.y - camera.boundsMin.y)};
  // The tighter axis decides: an area of 1000 by 600 pixels and bounds of 20 by 10 units give
  // min(50, 60) = 50.
  pixelsPerUnit_ = std::min(fitArea_.w / size.x, fitArea_.h / size.y);
  center_ = (camera.boundsMin + camera.boundsMax) * 0.5f;
  at_ = fitArea_.Center();
}

// fitArea_ stays an empty rectangle here, since nothing is fitted.
WorldView::WorldView(float pixelsPerUnit, Vec2 center, Vec2 at) : pixelsPerUnit_(pixelsPerUnit), center_(center), at_(at) {}

Vec2 WorldView::ToPixels(Vec2 world) const {
  return {at_.x + (world.x - center_.x) * pixelsPerUnit_, at_.y - (world.y - center_.y) * pixelsPerUnit_};
}

Vec2 WorldView::ToWorld(Vec2 pixel) const {
  return {center_.x + (pixel.x - at_.x) / pixelsPerUnit_, center_.y - (pixel.y - at_.y) / pixelsPerUnit_};
}

}  // namespace engine
