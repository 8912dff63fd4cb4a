/*
 * Checks a frame rate display: the static FormatLine turns seconds into text, and the running
 * counter smooths real frame time and writes that text to a label.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/Runtime.h"
#include "engine/render/TextLabel.h"
#include "game/behaviours/FPSCounter.h"

namespace game {
namespace {

TEST(FPSCounter, WritesMillisecondsWithFourWholeDigitsAndWholeFramesPerSecond) {
  struct Case {
    float seconds;
    const char* line;
  };
  // 1/60 s is 16.67 ms, padded to 0016.7. At 12.3456 s the rate is about 0.08, shown as 0 fps, and
  // a zero frame time also reads 0 fps.
  const Case cases[] = {
      {1.0f / 60.0f, "0016.7 ms (60 fps)"}, {0.004f, "0004.0 ms (250 fps)"}, {12.3456f, "12345.6 ms (0 fps)"},
      {0.0f, "0000.0 ms (0 fps)"},          {0.008f, "0008.0 ms (125 fps)"},
  };
  for (const Case& c : cases) EXPECT_EQ(FPSCounter::FormatLine(c.seconds), c.line) << c.seconds;
}

TEST(FPSCounter, SmoothsTheRealFrameTimeATenthAFrameWhateverTheTimeScale) {
  engine::Runtime runtime;
  runtime.time().SetTimeScale(0.0f);
  engine::Entity& overlay = runtime.CreateEntity("overlay");
  engine::Entity& text = runtime.CreateEntity("text");
  text.SetParent(&overlay);
  auto& label = text.AddComponent<engine::TextLabel>();
  auto& counter = overlay.AddComponent<FPSCounter>();
  runtime.Step(0.02f);
  EXPECT_EQ(FPSCounter::instance.get(), &counter);
  EXPECT_EQ(counter.myTextLabel.get(), &label) << "the label of a child";
  // The average starts at 0 and moves a tenth of the way to each frame: 0 + 0.1 x 0.02 = 0.002.
  EXPECT_FLOAT_EQ(counter.deltaT, 0.002f);
  runtime.StepFrames(200, 0.02f);
  // The remaining gap shrinks by 0.9 a frame, so 200 frames leave practically nothing of it.
  EXPECT_NEAR(counter.deltaT, 0.02f, 1e-6f);
  EXPECT_EQ(label.text, "0020.0 ms (50 fps)");
}

}  // namespace
}  // namespace game
