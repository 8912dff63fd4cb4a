#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/RuntimeInstance.h"

namespace engine {
class TextLabel;
}

namespace game {

// The frame-time line of the debug overlay: a smoothed real frame time in
// milliseconds and the frame rate it makes, "0016.7 ms (60 fps)".
class FPSCounter : public engine::Component {
 public:
  static inline engine::RuntimeInstance<FPSCounter> instance;  // set before the first frame

  // The first text label on the entity or its children, found before the
  // first frame; empty when there is none.
  engine::Ref<engine::TextLabel> myTextLabel;
  // Smoothed real frame time in seconds: each frame moves it a tenth of the
  // way towards the last frame's duration.
  float deltaT = 0.0f;

  // "0016.7 ms (60 fps)": milliseconds with at least four whole digits and
  // one decimal, frames per second without decimals (0 while no frame time
  // has been measured).
  static std::string FormatLine(float smoothedSeconds);

  void Start() override;
  void Update() override;
};

}  // namespace game
