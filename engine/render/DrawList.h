#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {

// One corner of a triangle, laid out as SDL_Vertex is (position in window
// pixels, colour, texture coordinates from 0 to 1), so the SDL backend hands
// the array over as it is.
struct DrawVertex {
  Vec2 position;
  uint8_t r = 255;
  uint8_t g = 255;
  uint8_t b = 255;
  uint8_t a = 255;
  Vec2 uv;
};

// The atlas is texture 0; text textures have the numbers the backend's
// TextSource gives them; solid fills use no texture at all (software
// renderers fill those far faster than they copy); the pictures of paint
// layers count down from kFirstLayerTexture.
inline constexpr int kAtlasTexture = 0;
inline constexpr int kNoTexture = -1;
inline constexpr int kFirstLayerTexture = -2;
inline constexpr bool IsLayerTexture(int texture) { return texture <= kFirstLayerTexture; }

// Consecutive triangles that use one texture: one draw call.
struct DrawBatch {
  int texture = kAtlasTexture;
  int firstIndex = 0;
  int indexCount = 0;
};

// Triangles in drawing order, grouped into as few batches as the order
// allows.
struct DrawList {
  std::vector<DrawVertex> vertices;
  std::vector<int> indices;
  std::vector<DrawBatch> batches;

  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
  bool Empty() const { return indices.empty(); }
  size_t TriangleCount() const { return indices.size() / 3; }
};

// Rendered text, as a backend keeps it: a texture of the whole string.
class TextSource {
 public:
  struct Texture {
    int id = -1;      // -1: nothing to draw
    int width = 0;    // pixels
    int height = 0;
  };
  virtual ~TextSource() = default;
  // The string at a pixel height, white with a black rim of `outlinePixels`
  // (0: none); kept until it has gone unused for a while.
  virtual Texture Get(const std::string& text, int pixelSize, int outlinePixels) = 0;
};

}  // namespace engine
