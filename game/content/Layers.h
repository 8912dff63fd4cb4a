#pragma once

#include "engine/physics/PhysicsWorld.h"
#include "game/match/PlayerMovement.h"

namespace game {

// Collision layers of the game's content. Characters run on 10 and are moved
// to 9 while caught (see PlayerMovement.h).
inline constexpr int kArenaLayer = 0;          // solid level parts: the ground of every test
inline constexpr int kCatchingAreaLayer = 11;  // the trigger at a character's front
inline constexpr int kPickupLayer = 12;        // crystals, shields, portals
inline constexpr int kPaintLayer = 13;         // the bubbles of a paint burst

inline constexpr engine::physics::LayerMask kGroundMask = engine::physics::LayerBit(kArenaLayer);

}  // namespace game
