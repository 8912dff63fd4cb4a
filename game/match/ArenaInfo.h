#pragma once

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace game {

// On an arena's root: what a camera and a renderer need to show the arena
// as a whole. The camera fits [boundsMin, boundsMax] to the window; the
// window is cleared in the background colour; inside the bounds everything
// outside the rooms is wall, drawn in the wall colour.
class ArenaInfo : public engine::Component {
 public:
  std::string arenaName;       // the file's name without ".json"
  std::string displayName;     // what menus show
  int mapId = -1;              // stable id of the arena (menu keys use it)
  engine::Color backgroundColor{0.1f, 0.1f, 0.14f, 1.0f};
  engine::Color wallColor{0.23f, 0.25f, 0.34f, 1.0f};
  engine::Vec2 boundsMin;      // world units
  engine::Vec2 boundsMax;
  // The playable insides, each a closed outline in world units, clockwise.
  std::vector<std::vector<engine::Vec2>> rooms;
};

}  // namespace game
