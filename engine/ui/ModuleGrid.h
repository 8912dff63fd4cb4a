#pragma once

#include <cstdint>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/Image.h"

namespace engine {

// A square picture of dark and light modules on the screen overlay (a QR
// code), drawn crisp: every module is the same whole number of pixels and
// the picture sits on whole pixels, so a camera reads it off any window.
// It fills as much of `rect` as whole modules allow, with a light border of
// `quietModules` round it.
class ModuleGrid : public Component {
 public:
  ScreenRect rect;
  int modulesPerSide = 0;
  std::vector<uint8_t> modules;  // row by row from the top, 1 = dark
  int quietModules = 2;
  Color darkColor{0.05f, 0.05f, 0.08f, 1.0f};
  Color lightColor = Color::White();
  int sortingOrder = 0;
};

}  // namespace engine
