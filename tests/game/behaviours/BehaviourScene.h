#pragma once

#include <string>

#include "engine/Runtime.h"

namespace game {

// A bare runtime for the scene behaviours: entities made by hand, time
// stepped by hand (0.02 s frames unless a test says otherwise).
struct BehaviourScene {
  static constexpr float kFrameSeconds = 0.02f;

  BehaviourScene() {
    runtime.log().SetEchoToStderr(false);
    runtime.random().Seed(61);
  }

  engine::Entity& Make(const std::string& name, engine::Vec3 at = {}, float rotationDegrees = 0.0f) {
    engine::Entity& e = runtime.CreateEntity(name);
    e.transform().localPosition = at;
    e.transform().localRotationDegrees = rotationDegrees;
    return e;
  }
  void Frames(int count, float dt = kFrameSeconds) { runtime.StepFrames(count, dt); }
  void Seconds(float seconds) { Frames(static_cast<int>(seconds / kFrameSeconds + 0.5f)); }

  engine::Runtime runtime;
};

}  // namespace game
