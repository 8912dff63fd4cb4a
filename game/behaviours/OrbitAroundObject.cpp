/*
 * Turns the entity's current offset from the centre by a small angle each frame, so the radius is
 * whatever distance it has at that moment.
 */
#include "game/behaviours/OrbitAroundObject.h"

#include "engine/Runtime.h"

namespace game {

void OrbitAroundObject::Start() { initialRotation = transform().RotationDegrees(); }

void OrbitAroundObject::Update() {
  engine::Entity* centre = objectToOrbit.get();
  if (!centre) return;
  const engine::Vec3 pivot = centre->transform().Position();
  const engine::Vec3 here = transform().Position();
  const engine::Vec2 turned = engine::Rotate(here.xy() - pivot.xy(), speed * runtime().time().DeltaTime());
  // Only x and y circle; z stays the entity's own.
  transform().SetPosition({pivot.xy() + turned, here.z});
  transform().SetRotationDegrees(initialRotation);
}

}  // namespace game
