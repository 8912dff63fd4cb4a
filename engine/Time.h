#pragma once

#include <cstdint>

namespace engine {

// Frame times of the runtime. Scaled values follow the global time scale (0
// freezes the game); unscaled and real values do not.
class Time {
 public:
  static constexpr float kFixedStepSeconds = 0.02f;
  // A frame never advances scaled time by more than this, so a stalled frame
  // does not turn into hundreds of physics steps.
  static constexpr float kMaxFrameSeconds = 1.0f / 3.0f;

  // Scaled frame time; inside a physics step it is the fixed step.
  float DeltaTime() const { return inFixedStep_ ? kFixedStepSeconds : deltaSeconds_; }
  float UnscaledDeltaTime() const { return unscaledDeltaSeconds_; }
  float FixedDeltaTime() const { return kFixedStepSeconds; }
  // Scaled game time since the runtime started.
  double GameTime() const { return gameSeconds_; }
  // Real time since the runtime started (the hand-stepped loop counts the
  // frame times it is given).
  double RealTime() const { return realSeconds_; }
  float TimeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
  uint64_t FrameCount() const { return frameCount_; }
  uint64_t PhysicsStepCount() const { return physicsSteps_; }

 private:
  friend class Runtime;

  float deltaSeconds_ = 0.0f;
  float unscaledDeltaSeconds_ = 0.0f;
  double gameSeconds_ = 0.0;
  double realSeconds_ = 0.0;
  double fixedAccumulatorSeconds_ = 0.0;
  float timeScale_ = 1.0f;
  uint64_t frameCount_ = 0;
  uint64_t physicsSteps_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace engine
