/*
 * Starts coroutine routines on a component and steps the runtime frame by frame to pin down when
 * each stretch of a body runs and when a routine is dropped. Bodies report through a Host's marks
 * or flags passed by reference, which the tests compare after a known number of steps. Starting
 * runs a body up to its first wait; what follows a wait needs a step, so the checks sit between
 * steps.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Runtime.h"

namespace engine {
namespace {

// A component whose routines are written by each test.
class Host : public Component {
 public:
  std::vector<std::string> marks;
};

// Records when it is destroyed, so a test can see a routine's frame go.
struct Guard {
  // Null records nothing; otherwise the flag must outlive the Guard, which writes to it as it
  // dies.
  bool* destroyed = nullptr;
  ~Guard() {
    if (destroyed) *destroyed = true;
  }
};

constexpr float kFrame = 0.1f;

// The coroutine's frame holds host as a reference, so the Host must still exist whenever the body
// resumes, while seconds is copied into the frame.
Routine MarkAfter(Host& host, float seconds) {
  host.marks.push_back("begin");
  co_await WaitSeconds(seconds);
  host.marks.push_back("end");
}

struct RoutineFixture : ::testing::Test {
  Runtime runtime;
  Host& host = runtime.CreateEntity("host").AddComponent<Host>();
};

TEST_F(RoutineFixture, StartingRunsAtOnceUpToTheFirstWait) {
  host.StartRoutine(MarkAfter(host, 1.0f));
  EXPECT_EQ(host.marks, (std::vector<std::string>{"begin"}));
}

TEST_F(RoutineFixture, WaitSecondsCountsScaledTime) {
  struct Case {
    float waitSeconds;
    float timeScale;
    int framesUntilEnd;  // -1: never within the test
  };
  // A wait ends in the first frame whose summed scaled time reaches it. At scale 1, 0.55 s lies
  // between five frames (0.5 s) and six (0.6 s), so the sixth ends it; at scale 0.5 a frame adds
  // 0.05 s, so 0.5 s takes ten.
  const Case cases[] = {
      {0.5f, 1.0f, 5},   // resumes in the frame that reaches 0.5 s
      {0.55f, 1.0f, 6},
      {0.5f, 0.5f, 10},  // half speed takes twice as many frames
      {0.0f, 0.0f, 1},   // a wait of 0 resumes on the next frame, even frozen
      {0.5f, 0.0f, -1},  // frozen: never
  };
  for (const Case& c : cases) {
    Runtime rt;
    Host& h = rt.CreateEntity("h").AddComponent<Host>();
    rt.time().SetTimeScale(c.timeScale);
    h.StartRoutine(MarkAfter(h, c.waitSeconds));
    int frames = 0;
    while (h.marks.size() < 2 && frames < 50) {
      rt.Step(kFrame);
      ++frames;
    }
    const int got = h.marks.size() == 2 ? frames : -1;
    EXPECT_EQ(got, c.framesUntilEnd) << "wait " << c.waitSeconds << " at scale " << c.timeScale;
  }
}

TEST_F(RoutineFixture, WaitRealtimeRunsWhileFrozen) {
  runtime.time().SetTimeScale(0.0f);
  bool done = false;
  // The flag comes in as a parameter, not a capture: parameters live in the coroutine's frame,
  // while captures live in the lambda object, a temporary gone before the routine resumes.
  host.StartRoutine([](bool& flag) -> Routine {
    co_await WaitRealtime(0.3f);
    flag = true;
  }(done));
  runtime.StepFrames(2, kFrame);
  EXPECT_FALSE(done);
  runtime.Step(kFrame);
  EXPECT_TRUE(done);
  EXPECT_EQ(runtime.time().GameTime(), 0.0) << "the game clock stood still";
}

TEST_F(RoutineFixture, EndOfFrameResumesAfterTheFramesUpdatesAndRoutines) {
  std::vector<std::string>& marks = host.marks;
  host.StartRoutine([](std::vector<std::string>& m) -> Routine {
    co_await NextFrame();
    m.push_back("next frame");
    co_await EndOfFrame();
    m.push_back("end of frame");
    // Awaited when the frame is already at its end, so it waits for the end of the next frame
    // instead of resuming at once.
    co_await EndOfFrame();
    m.push_back("end of the following frame");
  }(marks));
  runtime.Step(kFrame);
  EXPECT_EQ(marks, (std::vector<std::string>{"next frame", "end of frame"}));
  runtime.Step(kFrame);
  EXPECT_EQ(marks.back(), "end of the following frame");
}

TEST_F(RoutineFixture, AwaitingAnotherRoutineResumesWhenItEnds) {
  std::vector<std::string>& marks = host.marks;
  auto child = [](Host& h) -> Routine { return MarkAfter(h, 0.2f); };
  host.StartRoutine([](Host& h, auto makeChild) -> Routine {
    co_await makeChild(h);
    h.marks.push_back("parent resumed");
    RoutineHandle second = h.StartRoutine(MarkAfter(h, 0.2f));
    co_await second;
    h.marks.push_back("parent resumed again");
  }(host, child));
  EXPECT_EQ(marks, (std::vector<std::string>{"begin"}));
  runtime.StepFrames(2, kFrame);
  // Two frames of 0.1 s end the first child; the parent resumes in that same step and starts the
  // second, whose own "begin" is marked at once.
  EXPECT_EQ(marks, (std::vector<std::string>{"begin", "end", "parent resumed", "begin"}));
  runtime.StepFrames(2, kFrame);
  EXPECT_EQ(marks.back(), "parent resumed again");
}

TEST_F(RoutineFixture, RoutinesEndWithTheirOwnerDeactivationAndStopAll) {
  const std::vector<std::pair<std::string, std::function<void(Runtime&, Host&)>>> endings = {
      {"component destroyed", [](Runtime& rt, Host& h) { rt.Destroy(h); }},
      {"entity destroyed", [](Runtime& rt, Host& h) { rt.Destroy(h.entity()); }},
      {"entity deactivated", [](Runtime&, Host& h) { h.entity().SetActive(false); }},
      {"StopAllRoutines", [](Runtime&, Host& h) { h.StopAllRoutines(); }},
  };
  for (const auto& [name, end] : endings) {
    Runtime rt;
    Host& h = rt.CreateEntity("h").AddComponent<Host>();
    bool frameGone = false;
    bool resumed = false;
    h.StartRoutine([](bool& gone, bool& res) -> Routine {
      Guard guard{&gone};
      co_await WaitSeconds(0.1f);
      res = true;
    }(frameGone, resumed));
    // No step has run yet, so the routine is suspended in its wait with guard alive in its frame.
    end(rt, h);
    EXPECT_TRUE(frameGone) << name << ": the routine's locals are released at once";
    rt.StepFrames(3, kFrame);
    EXPECT_FALSE(resumed) << name;
  }
}

TEST_F(RoutineFixture, ARoutineMayDestroyItsOwnEntity) {
  bool afterDestroy = false;
  host.StartRoutine([](Host& h, bool& after) -> Routine {
    co_await NextFrame();
    h.runtime().Destroy(h.entity());
    after = true;  // the code up to the next wait still runs
    co_await NextFrame();
    after = false;
  }(host, afterDestroy));
  // The first step runs the body up to its second wait; the other two would clear the flag if the
  // routine were still alive.
  runtime.StepFrames(3, kFrame);
  EXPECT_TRUE(afterDestroy);
  EXPECT_EQ(runtime.EntityCount(), 0u);
}

// A character starts routines all match long; the book-keeping of the ones
// that ended must not pile up on it. A handle's state stays readable only as
// long as something keeps it, so the states still readable are the ones kept.
TEST_F(RoutineFixture, AComponentDoesNotKeepItsFinishedRoutinesPilingUp) {
  // The 2001 frames of 0.1 s add up to about 200 s, so this wait is still pending at the end.
  RoutineHandle longOne = host.StartRoutine(MarkAfter(host, 1000.0f));
  std::vector<RoutineHandle> shortOnes;
  int shortEnded = 0;
  for (int frame = 0; frame < 2000; ++frame) {
    shortOnes.push_back(host.StartRoutine([](int& ended) -> Routine {
      co_await NextFrame();
      ++ended;
    }(shortEnded)));
    runtime.Step(kFrame);
  }
  runtime.Step(kFrame);
  EXPECT_EQ(shortEnded, 2000);
  size_t kept = 0;
  for (const RoutineHandle& h : shortOnes) kept += h.State() ? 1 : 0;
  EXPECT_LE(kept, 16u) << "finished routines are dropped";
  EXPECT_TRUE(longOne.IsRunning()) << "pruning leaves the running ones alone";
  EXPECT_EQ(host.RunningRoutineCount(), 1u);
  host.StopAllRoutines();
  EXPECT_FALSE(longOne.IsRunning());
}

TEST_F(RoutineFixture, StartingOnAnInactiveEntityDoesNothing) {
  host.entity().SetActive(false);
  RoutineHandle h = host.StartRoutine(MarkAfter(host, 0.1f));
  EXPECT_FALSE(h.IsRunning());
  // Not even "begin" is marked, though a start on an active entity would run that far at once.
  EXPECT_TRUE(host.marks.empty());
}

}  // namespace
}  // namespace engine
