/*
 * Steps a Runtime by hand, with frame lengths given in seconds, and checks how many physics steps
 * come out, what the clocks read and how seat presses shift steps. A small component counts its
 * own callbacks, so step counts can be read both from the scene and from the runtime's clock.
 * Presses go into the seat registry before a Step and are delivered inside it, which is why the
 * tests press first and step after. The Random tests need no runtime and compare generators by
 * seed.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "engine/Random.h"
#include "engine/input/SeatRegistry.h"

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
    // The batch of frames below starts with the counter already in the scene, so its Start falls
    // in the first of them and no frame goes uncounted.
    StepCounter& counter = runtime.CreateEntity("c").AddComponent<StepCounter>();
    runtime.time().SetTimeScale(c.timeScale);
    runtime.StepFrames(c.frames, c.frameSeconds);
    // The first frame runs Start before any step; the counter starts then.
    EXPECT_EQ(counter.fixedSteps, c.expectedSteps) << c.frameSeconds << " s frames at scale " << c.timeScale;
    EXPECT_EQ(counter.frames, c.frames);
  }
}

TEST(Time, APressGetsAPhysicsStepInTheFrameThatDeliversIt) {
  // 60 frames a second against 50 steps: one frame in six owes no step, and
  // a press delivered there would wait a frame more for its step.
  constexpr float kFrame = 1.0f / 60.0f;
  Runtime runtime;
  // Overwritten at each delivery with the step count of that moment, so a larger count after the
  // frame proves that a step ran after the press and within the same Step call.
  uint64_t stepsAtPress = 0;
  runtime.seats().onSeatPressed.Subscribe([&](const SeatPress&) { stepsAtPress = runtime.time().PhysicsStepCount(); });
  runtime.StepFrames(3, kFrame);
  int framesOwingNoStep = 0;
  // A press before every fifth frame meets every phase of the six-frame cycle.
  for (int press = 0; press < 30; ++press) {
    for (int quiet = 0; quiet < 4; ++quiet) {
      const uint64_t before = runtime.time().PhysicsStepCount();
      runtime.Step(kFrame);
      // Only the quiet frames are counted here: 120 in all, four before each of the 30 presses.
      framesOwingNoStep += runtime.time().PhysicsStepCount() == before ? 1 : 0;
    }
    runtime.seats().PressSeat(0, 0.0);
    runtime.Step(kFrame);
    EXPECT_GT(runtime.time().PhysicsStepCount(), stepsAtPress) << "press " << press;
  }
  EXPECT_GT(framesOwingNoStep, 10) << "without presses the cycle still has frames that owe no step";
}

TEST(Time, StepsTakenEarlyForPressesKeepTheRateAndNeverRunAheadByMoreThanAFrame) {
  struct Case {
    float frameSeconds;
    int frames;
  };
  // Each case lasts ten seconds of game time, for example 1440 frames of 1/144 s, so one expected
  // step count serves them all.
  const Case cases[] = {
      {1.0f / 60.0f, 600},
      {1.0f / 144.0f, 1440},
      {1.0f / 30.0f, 300},
  };
  for (const Case& c : cases) {
    Runtime runtime;
    StepCounter& counter = runtime.CreateEntity("c").AddComponent<StepCounter>();
    for (int frame = 0; frame < c.frames; ++frame) {
      runtime.seats().PressSeat(frame % SeatRegistry::kSeatCount, 0.0);  // a press before every frame
      runtime.Step(c.frameSeconds);
      const double physicsSeconds = static_cast<double>(runtime.time().PhysicsStepCount()) * Time::kFixedStepSeconds;
      // A step taken early for a press may lead game time by up to one frame, and the next line
      // lets physics lag by up to one fixed step. The 1e-6 absorbs floating-point rounding. These
      // are ASSERTs so that a drift stops the test at its first bad frame.
      ASSERT_LE(physicsSeconds, runtime.time().GameTime() + c.frameSeconds + 1e-6) << c.frameSeconds << " s frames, frame " << frame;
      ASSERT_GE(physicsSeconds, runtime.time().GameTime() - Time::kFixedStepSeconds - 1e-6) << c.frameSeconds << " s frames, frame " << frame;
    }
    // Ten seconds: 500 steps, give or take the one taken early.
    EXPECT_NEAR(counter.fixedSteps, 500, 1) << c.frameSeconds << " s frames";
  }
}

TEST(Time, APressWhileTheGameIsFrozenTakesNoStep) {
  Runtime runtime;
  runtime.StepFrames(5, 1.0f / 60.0f);
  runtime.time().SetTimeScale(0.0f);
  // Read after the scale is set to zero and before the first press, so any later rise could only
  // come from the frozen frames.
  const uint64_t steps = runtime.time().PhysicsStepCount();
  for (int i = 0; i < 10; ++i) {
    runtime.seats().PressSeat(0, 0.0);
    runtime.Step(1.0f / 60.0f);
  }
  EXPECT_EQ(runtime.time().PhysicsStepCount(), steps);
  EXPECT_EQ(runtime.seats().DeliveredCount(0), 10u) << "the presses are delivered all the same";
}

TEST(Time, ClocksAndFrameTimes) {
  Runtime runtime;
  runtime.StepFrames(10, 0.1f);
  runtime.time().SetTimeScale(0.0f);
  // Ten more frames of 0.1 s while frozen: real time goes from 1.0 to 2.0 s and game time stays at
  // 1.0.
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
    // The value is dropped, but the draw keeps c making the same calls as a and b, so the integers
    // are compared draw by draw.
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
  // Each of the four values should come up about 10000 times, give or take 1000. The seed is
  // fixed, so the outcome is the same on every run.
  for (int count : counts) EXPECT_NEAR(count, kDraws / 4, kDraws / 40);
}

}  // namespace
}  // namespace engine
