#include "game/behaviours/FPSCounter.h"

#include <cmath>
#include <cstdio>

#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"

namespace game {

namespace {

constexpr float kSmoothing = 0.1f;  // share of the new frame time taken each frame

}  // namespace

std::string FPSCounter::FormatLine(float smoothedSeconds) {
  const double ms = std::isfinite(smoothedSeconds) && smoothedSeconds > 0.0f ? smoothedSeconds * 1000.0 : 0.0;
  // Halves round away from zero, as a player reading "60 fps" expects.
  const double fps = ms > 0.0 ? std::floor(1000.0 / ms + 0.5) : 0.0;
  char line[64];
  std::snprintf(line, sizeof line, "%06.1f ms (%.0f fps)", ms, fps);
  return line;
}

void FPSCounter::Start() {
  instance = this;
  myTextLabel = entity().GetComponentInChildren<engine::TextLabel>();
}

void FPSCounter::Update() {
  deltaT += (runtime().time().UnscaledDeltaTime() - deltaT) * kSmoothing;
  if (engine::TextLabel* label = myTextLabel.get()) label->text = FormatLine(deltaT);
}

}  // namespace game
