/*
 * Checks that the scene starts frozen and is released after a fixed span of real time. Each frame
 * length gets its own runtime, which is stepped until the time scale leaves zero, with the real
 * and game clocks compared against their readings at the start of the freeze.
 */
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "game/match/TimeManager.h"

namespace game {
namespace {

TEST(TimeManager, FreezesTheSceneForAFewTenthsOfARealSecondWhateverTheFrameLength) {
  // Frames longer than the engine's longest scaled frame included: real time
  // counts them whole.
  for (float frameSeconds : {0.01f, 0.02f, 0.05f, 0.1f, 0.25f, 0.5f, 1.0f}) {
    SCOPED_TRACE(frameSeconds);
    engine::Runtime runtime;
    runtime.CreateEntity("time").AddComponent<TimeManager>();
    runtime.Step(frameSeconds);  // the freeze begins before the first frame's updates
    ASSERT_EQ(runtime.time().TimeScale(), 0.0f);
    const double frozenAtReal = runtime.time().RealTime();
    const double frozenAtGame = runtime.time().GameTime();

    int frames = 0;
    // The cap on frames ends the loop if the freeze is never lifted, and the check on the time
    // scale below then fails.
    while (runtime.time().TimeScale() == 0.0f && frames < 1000) {
      runtime.Step(frameSeconds);
      ++frames;
      const double frozenFor = runtime.time().RealTime() - frozenAtReal;
      // The small margin keeps rounding in the summed frame times from deciding a frame that falls
      // right on the limit.
      if (frozenFor < TimeManager::kFreezeRealSeconds - 1e-4) {
        EXPECT_EQ(runtime.time().TimeScale(), 0.0f) << "still frozen after " << frozenFor << " s";
      }
    }
    const double frozenFor = runtime.time().RealTime() - frozenAtReal;
    EXPECT_EQ(runtime.time().TimeScale(), 1.0f);
    EXPECT_GE(frozenFor, TimeManager::kFreezeRealSeconds - 1e-4);
    // Frames are the finest step there is, so the release may come late, but by less than one
    // frame.
    EXPECT_LT(frozenFor, TimeManager::kFreezeRealSeconds + frameSeconds) << "released in the first frame due";
    EXPECT_EQ(runtime.time().GameTime(), frozenAtGame) << "no game time passes while frozen";
  }
}

}  // namespace
}  // namespace game
