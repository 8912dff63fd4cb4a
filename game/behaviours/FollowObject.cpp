/*
 * Each frame measures, per axis, how far the entity is from its target plus offset, and eases only
 * the axes beyond their margin. Start and Update share the search for a target, so a missing or
 * lost one is replaced later.
 */
#include "game/behaviours/FollowObject.h"

#include <cmath>

#include "engine/Runtime.h"

namespace game {

namespace {

engine::Entity* FirstPlayer(engine::Runtime& runtime) {
  const std::vector<engine::Entity*> players = runtime.FindWithTag("Player");
  return players.empty() ? nullptr : players.front();
}

}  // namespace

void FollowObject::Start() {
  if (!objectToFollow) objectToFollow = FirstPlayer(runtime());
}

void FollowObject::Update() {
  if (!isFollowing) return;
  if (!objectToFollow) objectToFollow = FirstPlayer(runtime());
  engine::Entity* followed = objectToFollow.get();
  if (!followed) return;
  const engine::Vec3 own = transform().Position();
  const engine::Vec3 other = followed->transform().Position();
  // Own x 0, target x -2 and offset 4 give dx 2; beyond a margin of 1, the goal becomes x 2.
  const float dx = std::abs(own.x - other.x - xOffset);
  const float dy = std::abs(own.y - other.y - yOffset);
  myCurrentTargetPosition = own;
  const bool moveX = dx > marginDistanceX;
  const bool moveY = dy > marginDistanceY;
  if (moveX) myCurrentTargetPosition.x = other.x + xOffset;
  if (moveY) myCurrentTargetPosition.y = other.y + yOffset;
  if (!moveX && !moveY) return;
  const float gap = engine::Distance(own, myCurrentTargetPosition);
  // The step is a share of the gap: followSpeed 10 and a 0.02 s frame cover a fifth, so the
  // approach slows as it nears.
  const float maxStep = gap * runtime().time().DeltaTime() * followSpeed;
  transform().SetPosition(engine::MoveTowards(own, myCurrentTargetPosition, maxStep));
}

}  // namespace game
