/*
 * Turns a screenshot file into tightly packed RGB bytes and compares its pixels with engine
 * colours. Load fills a Picture, and the other readers find pixel (x, y) at byte (y * w + x) * 3.
 * A picture that failed to load has no pixels, so CountNear gives 0 and Near false.
 */
#include "tests/apps/gravitag/Picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <cstring>

namespace apps_test {

namespace {

constexpr int kTolerance = 18;

// Rounds to the nearest step: 0.5 becomes 128, which Close then matches from 110 to 146.
int Channel(float c) { return static_cast<int>(c * 255.0f + 0.5f); }

bool Close(const uint8_t* px, engine::Color c) {
  return std::abs(px[0] - Channel(c.r)) <= kTolerance && std::abs(px[1] - Channel(c.g)) <= kTolerance &&
         std::abs(px[2] - Channel(c.b)) <= kTolerance;
}

}  // namespace

bool OnPath(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0; }

Picture Load(const std::filesystem::path& file) {
  Picture p;
  SDL_Surface* loaded = IMG_Load(file.c_str());
  if (!loaded) return p;
  // Whatever format the file had, the bytes are now red, green, blue.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (!rgb) return p;
  p.w = rgb->w;
  p.h = rgb->h;
  p.rgb.resize(static_cast<size_t>(p.w) * p.h * 3);
  for (int y = 0; y < p.h; ++y) {
    // Row by row, because a surface row may be padded: pitch can exceed w * 3.
    std::memcpy(&p.rgb[static_cast<size_t>(y) * p.w * 3], static_cast<uint8_t*>(rgb->pixels) + y * rgb->pitch, static_cast<size_t>(p.w) * 3);
  }
  SDL_FreeSurface(rgb);
  return p;
}

int CountNear(const Picture& p, engine::Color c, int y0, int y1, int x0, int x1) {
  // A negative x1 means up to the right edge. The end row and column are not counted, and the
  // ranges are clipped to the picture.
  if (x1 < 0) x1 = p.w;
  int n = 0;
  for (int y = std::max(0, y0); y < std::min(p.h, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(p.w, x1); ++x) {
      if (Close(&p.rgb[(static_cast<size_t>(y) * p.w + x) * 3], c)) ++n;
    }
  }
  return n;
}

bool Near(const Picture& p, int x, int y, engine::Color c) {
  if (x < 0 || y < 0 || x >= p.w || y >= p.h) return false;
  return Close(&p.rgb[(static_cast<size_t>(y) * p.w + x) * 3], c);
}

std::string PixelText(const Picture& p, int x, int y) {
  if (x < 0 || y < 0 || x >= p.w || y >= p.h) return "outside the picture";
  const uint8_t* px = &p.rgb[(static_cast<size_t>(y) * p.w + x) * 3];
  return "(" + std::to_string(px[0]) + ", " + std::to_string(px[1]) + ", " + std::to_string(px[2]) + ")";
}

}  // namespace apps_test
