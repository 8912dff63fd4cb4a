#pragma once

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

// The orthographic view of a level, on the entity it looks from: the
// renderer fits `boundsMin`..`boundsMax`
// (world units) whole into the part of the window that the margins leave
// free, on any window shape, and fills the rest with `backgroundColor`. The
// margins are reference-screen points (see Image.h), scaled with the overlay,
// so the arena never runs under the seat buttons along the edges. Moving the
// camera's entity away from the origin moves the view with it (a shake).
class Camera : public Component {
 public:
  Vec2 boundsMin{-10.0f, -10.0f};
  Vec2 boundsMax{10.0f, 10.0f};
  Color backgroundColor{0.08f, 0.09f, 0.13f, 1.0f};
  float marginTopPoints = 0.0f;
  float marginBottomPoints = 0.0f;
  float marginLeftPoints = 0.0f;
  float marginRightPoints = 0.0f;
};

}  // namespace engine
