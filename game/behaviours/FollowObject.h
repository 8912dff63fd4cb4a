#pragma once

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {
class Entity;
}

namespace game {

// Follows another entity at an offset, with a dead zone in which it stays
// put (a camera that does not jitter with every step of its target).
class FollowObject : public engine::Component {
 public:
  engine::Ref<engine::Entity> objectToFollow;  // set in the scene, else the first "Player"
  engine::Vec3 myCurrentTargetPosition;        // computed every frame
  float marginDistanceX = 1.0f;                // units
  float marginDistanceY = 0.3f;                // units
  float xOffset = 4.0f;                        // units
  float yOffset = 4.0f;                        // units
  float followSpeed = 10.0f;                   // catch-up factor per second
  bool isFollowing = true;

  void Start() override;
  void Update() override;
};

}  // namespace game
