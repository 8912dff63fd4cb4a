#include "engine/render/ShapeAtlas.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Sizes of the copies of each picture, in pixels.
constexpr int kSizes[] = {8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256};
constexpr int kPadPixels = 1;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Coverage of a pixel whose centre is `d` pixels outside an edge (negative
// inside): a one-pixel ramp across the edge.
float EdgeCoverage(float d) { return Clamp01(0.5f - d); }

// Each shape gets the pixel centre in [-1, 1] (y up), the copy's width in
// pixels, and may darken the pixel through `shade` (1 white, 0 black).
float Disc(float x, float y, float px, float*) { return EdgeCoverage((std::sqrt(x * x + y * y) - 1.0f) * px / 2); }

float Ring(float x, float y, float px, float*) {
  const float r = std::sqrt(x * x + y * y);
  const float half = 0.12f;  // ring width 12 % of the radius, each way
  return EdgeCoverage((std::fabs(r - (1.0f - half)) - half) * px / 2);
}

float Glow(float x, float y, float, float*) {
  const float r = std::sqrt(x * x + y * y);
  const float f = Clamp01(1.0f - r);
  return f * f;
}

float Triangle(float x, float y, float px, float*) {
  // Pointing up: apex (0, 1), base from (-1, -1) to (1, -1).
  const float base = -1.0f - y;
  const float nx = 2.0f / std::sqrt(5.0f);
  const float ny = 1.0f / std::sqrt(5.0f);
  const float right = nx * x + ny * (y - 1.0f);
  const float left = -nx * x + ny * (y - 1.0f);
  return EdgeCoverage(std::max({base, right, left}) * px / 2);
}

float Spark(float x, float y, float, float*) {
  // A four-pointed star with a soft core.
  const float ax = std::fabs(x);
  const float ay = std::fabs(y);
  const float arms = Clamp01(1.0f - (std::sqrt(ax) + std::sqrt(ay)));
  const float core = Clamp01(1.0f - std::sqrt(x * x + y * y) * 2.5f);
  return Clamp01(arms * 2.0f + core);
}

// The capsule: x and y span its length and height, three to one; `px` is
// its length in pixels.
float Capsule(float x, float y, float px, float*) {
  const float halfLength = px / 2;
  const float radius = halfLength / ShapeAtlas::kCapsuleAspect;
  const float along = std::max(std::fabs(x) * halfLength - (halfLength - radius), 0.0f);
  const float across = y * radius;
  return EdgeCoverage(std::sqrt(along * along + across * across) - radius);
}

// The eye: a white ball with a dark pupil towards the front (+x), where the
// character runs.
float EyeOpen(float x, float y, float px, float* shade) {
  const float ball = EdgeCoverage((std::sqrt(x * x + y * y) - 1.0f) * px / 2);
  const float pupil = EdgeCoverage((std::sqrt((x - 0.35f) * (x - 0.35f) + y * y) - 0.5f) * px / 2);
  const float rim = EdgeCoverage((std::sqrt(x * x + y * y) - 0.84f) * px / 2);
  *shade = 1.0f - std::max(pupil, 1.0f - rim);
  return ball;
}

// Closed: a dark lid line on a white ball (the end of a match).
float EyeClosed(float x, float y, float px, float* shade) {
  const float ball = EdgeCoverage((std::sqrt(x * x + y * y) - 1.0f) * px / 2);
  const float lid = EdgeCoverage((std::fabs(y + 0.05f) - 0.16f) * px / 2);
  const float rim = EdgeCoverage((std::sqrt(x * x + y * y) - 0.84f) * px / 2);
  *shade = 1.0f - std::max(lid * rim, 1.0f - rim);
  return ball;
}

// Caught: a dark cross on a white ball.
float EyeCaught(float x, float y, float px, float* shade) {
  const float ball = EdgeCoverage((std::sqrt(x * x + y * y) - 1.0f) * px / 2);
  const float k = 0.70710678f;
  const float d1 = std::fabs(k * (x - y));
  const float d2 = std::fabs(k * (x + y));
  const float rim = EdgeCoverage((std::sqrt(x * x + y * y) - 0.84f) * px / 2);
  const float cross = EdgeCoverage((std::min(d1, d2) - 0.17f) * px / 2) * EdgeCoverage((std::sqrt(x * x + y * y) - 0.62f) * px / 2);
  *shade = 1.0f - std::max(cross, 1.0f - rim);
  return ball;
}

// The bat: a knob, a thin handle, then a barrel widening to a round end,
// from the bottom left corner to the top right, white with a dark rim.
float Bat(float x, float y, float px, float* shade) {
  const float k = 0.70710678f;
  const float along = (x + y) * k;
  const float across = std::fabs(x - y) * k;
  auto circle = [&](float centre, float radius) { return std::sqrt((along - centre) * (along - centre) + across * across) - radius; };
  constexpr float kKnob = -0.95f, kHandleEnd = -0.05f, kBarrelEnd = 0.85f;
  constexpr float kKnobRadius = 0.15f, kHandleRadius = 0.095f, kBarrelRadius = 0.27f;
  float distance = std::min(circle(kKnob, kKnobRadius), circle(kBarrelEnd, kBarrelRadius));
  if (along >= kKnob && along <= kHandleEnd) distance = std::min(distance, across - kHandleRadius);
  if (along >= kHandleEnd && along <= kBarrelEnd) {
    const float f = (along - kHandleEnd) / (kBarrelEnd - kHandleEnd);
    distance = std::min(distance, across - (kHandleRadius + (kBarrelRadius - kHandleRadius) * f * (2.0f - f)));
  }
  constexpr float kRimWidth = 0.055f;
  *shade = EdgeCoverage((distance + kRimWidth) * px / 2);
  return EdgeCoverage(distance * px / 2);
}

}  // namespace

ShapeAtlas::ShapeAtlas() : pixels_(static_cast<size_t>(width_) * height_ * 4, 0) {
  white_ = Allocate(4, 4);
  for (int y = 0; y < white_.h; ++y) {
    for (int x = 0; x < white_.w; ++x) {
      uint8_t* p = &pixels_[(static_cast<size_t>(white_.y + y) * width_ + white_.x + x) * 4];
      p[0] = p[1] = p[2] = p[3] = 255;
    }
  }
  // White's region is drawn from its middle so that filtering never reaches
  // the transparent neighbours.
  white_ = {white_.x + 1, white_.y + 1, 2, 2};
  Add(kDisc, Disc, 256);
  Add(kGlow, Glow, 128);
  Add(kRing, Ring, 256);
  Add(kTriangle, Triangle, 128);
  Add(kSpark, Spark, 64);
  Add(kEyeOpen, EyeOpen, 96);
  Add(kEyeClosed, EyeClosed, 96);
  Add(kEyeCaught, EyeCaught, 96);
  Add(kCapsule, Capsule, 96, kCapsuleAspect);
  Add(kBat, Bat, 256);
}

AtlasRegion ShapeAtlas::Allocate(int w, int h) {
  const int pw = w + 2 * kPadPixels;
  const int ph = h + 2 * kPadPixels;
  if (shelfX_ + pw > width_) {
    shelfX_ = 0;
    shelfY_ += shelfHeight_;
    shelfHeight_ = 0;
  }
  if (shelfY_ + ph > height_) {
    // Grow downwards; the rows already painted stay where they are.
    height_ *= 2;
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4, 0);
  }
  AtlasRegion r{shelfX_ + kPadPixels, shelfY_ + kPadPixels, w, h};
  shelfX_ += pw;
  shelfHeight_ = std::max(shelfHeight_, ph);
  return r;
}

void ShapeAtlas::Paint(const AtlasRegion& r, Coverage coverage) {
  const float px = static_cast<float>(r.w);
  for (int y = 0; y < r.h; ++y) {
    for (int x = 0; x < r.w; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / px * 2.0f - 1.0f;
      const float v = 1.0f - (static_cast<float>(y) + 0.5f) / static_cast<float>(r.h) * 2.0f;
      float shade = 1.0f;
      const float a = Clamp01(coverage(u, v, px, &shade));
      uint8_t* p = &pixels_[(static_cast<size_t>(r.y + y) * width_ + r.x + x) * 4];
      const auto level = static_cast<uint8_t>(std::lround(Clamp01(shade) * 255.0f));
      p[0] = p[1] = p[2] = level;
      p[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
    }
  }
}

void ShapeAtlas::Add(const std::string& name, Coverage coverage, int maxPixels, float aspect) {
  std::vector<AtlasRegion>& levels = entries_[name];
  for (int size : kSizes) {
    if (size > maxPixels) break;
    AtlasRegion r = Allocate(size, std::max(1, static_cast<int>(std::lround(static_cast<float>(size) / aspect))));
    Paint(r, coverage);
    levels.push_back(r);
  }
}

const AtlasRegion& ShapeAtlas::Pick(const std::string& name, float pixels) const {
  auto it = entries_.find(name);
  if (it == entries_.end() || it->second.empty()) return white_;
  for (const AtlasRegion& r : it->second) {
    if (static_cast<float>(r.w) >= pixels) return r;
  }
  return it->second.back();
}

std::vector<std::string> ShapeAtlas::Names() const {
  std::vector<std::string> out;
  for (const auto& [name, levels] : entries_) out.push_back(name);
  return out;
}

}  // namespace engine
