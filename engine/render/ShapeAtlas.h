#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

// A place in the atlas, in pixels.
struct AtlasRegion {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

// The pictures every sprite is drawn from, rasterised at start-up by our own
// code: white shapes (circles, rings, soft glows, rounded corners, triangles,
// sparks, the character's eyes and bat) with anti-aliased edges in their alpha, so a
// vertex colour tints them, and dark parts that stay dark. Each picture is
// kept at several sizes a factor of about 1.4 apart, so a sprite is drawn
// from a copy close to its size on the screen (software renderers sample
// the nearest texel).
class ShapeAtlas {
 public:
  ShapeAtlas();

  int Width() const { return width_; }
  int Height() const { return height_; }
  // RGBA, 8 bits a channel, rows top to bottom; straight (not premultiplied)
  // alpha.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  bool Has(const std::string& name) const { return entries_.contains(name); }
  // The copy of the picture closest to `pixels` wide without being smaller
  // (the largest when none is as large). An unknown name gives the white
  // square.
  const AtlasRegion& Pick(const std::string& name, float pixels) const;
  // A small opaque white square: solid fills and untextured shapes.
  const AtlasRegion& White() const { return white_; }
  std::vector<std::string> Names() const;

  // The picture names the atlas holds.
  static constexpr const char* kDisc = "disc";
  static constexpr const char* kRing = "ring";
  static constexpr const char* kGlow = "glow";
  static constexpr const char* kTriangle = "triangle";
  static constexpr const char* kSpark = "spark";
  static constexpr const char* kEyeOpen = "eye_open";
  static constexpr const char* kEyeClosed = "eye_closed";
  static constexpr const char* kEyeCaught = "eye_caught";
  // A lying capsule three times as long as it is high (the copies are that
  // shape: `Pick` then takes the length in pixels).
  static constexpr const char* kCapsule = "capsule";
  static constexpr float kCapsuleAspect = 3.0f;
  static constexpr const char* kBat = "bat";

 private:
  using Coverage = float (*)(float x, float y, float pixels, float* shade);
  void Add(const std::string& name, Coverage coverage, int maxPixels, float aspect = 1.0f);
  AtlasRegion Allocate(int w, int h);
  void Paint(const AtlasRegion& r, Coverage coverage);

  int width_ = 1024;
  int height_ = 1024;
  std::vector<uint8_t> pixels_;
  int shelfX_ = 0;
  int shelfY_ = 0;
  int shelfHeight_ = 0;
  std::map<std::string, std::vector<AtlasRegion>, std::less<>> entries_;  // smallest first
  AtlasRegion white_;
};

}  // namespace engine
