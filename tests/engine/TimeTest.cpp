#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/Random.h"

namespace engine {
namespace {

class StepCounter : public Component {
 public:
  int fixedSteps = 0;
  int frames = 0;
  void FixedUpdate() override { ++fixedSteps; }
  void Update() override { ++frames; }
};

TEST(Time, FixedStepsFollowScaledTime) {
  struct Case {
    float frameSeconds;
    float timeScale;
    int frames;
    int expectedSteps;
  };
  const Case cases[] = {
      {0.02f, 1.0f, 50, 50},     // one step a frame
      {1.0f / 60.0f, 1.0f, 60, 50},  // 60 frames of a second: 50 steps
      {0.02f, 0.5f, 50, 25},
      {0.02f, 0.0f, 50, 0},      // frozen: no steps
      {2.0f, 1.0f, 1, 16},       // a stalled frame is clamped to a third of a second
  };
  for (const Case& c : cases) {
    Runtime runtime;
    StepCounter& counter = runtime.CreateEntity("c").AddComponent<StepCounter>();
    runtime.time().SetTimeScale(c.timeScale);
    runtime.StepFrames(c.frames, c.frameSeconds);
    // The first frame runs Start before any step; the counter starts then.
    EXPECT_EQ(counter.fixedSteps, c.expectedSteps) << c.frameSeconds << " s frames at scale " << c.timeScale;
    EXPECT_EQ(counter.frames, c.frames);
  }
}

TEST(Time, ClocksAndFrameTimes) {
  Runtime runtime;
  runtime.StepFrames(10, 0.1f);
  runtime.time().SetTimeScale(0.0f);
  runtime.StepFrames(10, 0.1f);
  const Time& t = runtime.time();
  EXPECT_NEAR(t.GameTime(), 1.0, 1e-5);
  EXPECT_NEAR(t.RealTime(), 2.0, 1e-5);
  EXPECT_EQ(t.DeltaTime(), 0.0f);
  EXPECT_FLOAT_EQ(t.UnscaledDeltaTime(), 0.1f);
  EXPECT_EQ(t.FrameCount(), 20u);
  runtime.time().SetTimeScale(-3.0f);
  EXPECT_EQ(t.TimeScale(), 0.0f) << "a negative scale is treated as frozen";
}

TEST(Random, SameSeedSameSequenceAndRangesHold) {
  Random a(42);
  Random b(42);
  Random c(43);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const int x = a.Range(3, 8);
    EXPECT_EQ(x, b.Range(3, 8));
    EXPECT_GE(x, 3);
    EXPECT_LT(x, 8);
    differs = differs || x != c.Range(3, 8);
    const float f = a.Range(1.0f, 6.0f);
    EXPECT_EQ(f, b.Range(1.0f, 6.0f));
    c.Range(1.0f, 6.0f);
    EXPECT_GE(f, 1.0f);
    EXPECT_LE(f, 6.0f);
  }
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.Range(5, 5), 5) << "an empty range answers its start";
}

TEST(Random, IntegersAreUniform) {
  Random r(7);
  int counts[4] = {};
  constexpr int kDraws = 40000;
  for (int i = 0; i < kDraws; ++i) ++counts[r.Range(0, 4)];
  for (int count : counts) EXPECT_NEAR(count, kDraws / 4, kDraws / 40);
}

}  // namespace
}  // namespace engine
