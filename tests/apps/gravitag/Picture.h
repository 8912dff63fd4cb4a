#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace apps_test {

// Whether the program is on the PATH.
bool OnPath(const char* program);

// A screenshot, as the window tests read it.
struct Picture {
  int w = 0;
  int h = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top down
};

// Empty (w 0) when the file cannot be read.
Picture Load(const std::filesystem::path& file);

// Pixels within a few steps of the colour in every channel, in rows y0..y1
// (and columns x0..x1 when given).
int CountNear(const Picture& p, engine::Color c, int y0, int y1, int x0 = 0, int x1 = -1);
// Whether the pixel is within a few steps of the colour.
bool Near(const Picture& p, int x, int y, engine::Color c);
// The pixel's colour, for messages.
std::string PixelText(const Picture& p, int x, int y);

}  // namespace apps_test
