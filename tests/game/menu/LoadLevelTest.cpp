/*
 * Checks the menu components that change the scene or quit: at once, after a delay, at random, or
 * by loading the same scene again. Requests are made between frames and take effect during a later
 * Step, so each test steps the runtime and then asks for the active scene. Delays run on scaled
 * time, so the tests count frames of 0.02 seconds on both sides of the moment a delay ends.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "game/menu/LoadLevel.h"
#include "game/menu/LoadRandomLevel.h"
#include "game/menu/RestartLevel.h"
#include "game/menu/WaitAndLoadLevel.h"

namespace game {
namespace {

constexpr float kFrame = 0.02f;

// Two plain scenes, each with an entity named after it to show which one
// is loaded.
struct TwoScenes {
  // The builder names its entity after the scene, so a test can look for it to see what was built.
  // Every test begins in "first".
  TwoScenes() {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    for (const char* name : {"first", "second"}) {
      runtime.RegisterScene(name, [name](engine::Runtime& rt) { rt.CreateEntity(name); });
    }
    runtime.LoadSceneNow("first");
  }
  template <class T>
  T& Add() {
    // The batch closes when this returns, so callers set fields such as levelToLoad after that and
    // must do so before the next Step.
    engine::Runtime::CreationBatch batch(runtime);
    return runtime.CreateEntity("controls").AddComponent<T>();
  }
  engine::Runtime runtime;
};

TEST(LoadLevel, LoadsAtTheEndOfTheFrameOrAfterAScaledSecond) {
  TwoScenes s;
  LoadLevel& load = s.Add<LoadLevel>();
  load.LoadLevelNow("second");
  EXPECT_EQ(s.runtime.ActiveSceneName(), "first") << "the press's frame goes on";
  s.runtime.Step(kFrame);
  EXPECT_EQ(s.runtime.ActiveSceneName(), "second");

  LoadLevel& later = s.Add<LoadLevel>();
  s.runtime.time().SetTimeScale(0.0f);
  later.StartRoutine(later.WaitAndLoadLevel("first"));
  // These frames last two seconds in all, twice the delay, but add nothing to scaled time.
  s.runtime.StepFrames(100, kFrame);
  EXPECT_EQ(s.runtime.ActiveSceneName(), "second") << "frozen time holds the load";
  s.runtime.time().SetTimeScale(1.0f);
  // 49 frames make 0.98 seconds, just short of the delay; two more make 1.02.
  s.runtime.StepFrames(49, kFrame);
  EXPECT_EQ(s.runtime.ActiveSceneName(), "second");
  s.runtime.StepFrames(2, kFrame);
  EXPECT_EQ(s.runtime.ActiveSceneName(), "first");
}

TEST(LoadLevel, QuitsAtOnceOrAfterHalfAScaledSecond) {
  TwoScenes s;
  LoadLevel& load = s.Add<LoadLevel>();
  load.StartRoutine(load.WaitAndExitApp());
  // 24 frames make 0.48 seconds and 26 make 0.52, on either side of the half second.
  s.runtime.StepFrames(24, kFrame);
  EXPECT_FALSE(s.runtime.QuitRequested());
  s.runtime.StepFrames(2, kFrame);
  EXPECT_TRUE(s.runtime.QuitRequested());

  // A second runtime is needed, as the first has already been asked to quit.
  TwoScenes t;
  t.Add<LoadLevel>().ExitAppNow();
  EXPECT_TRUE(t.runtime.QuitRequested());
}

TEST(WaitAndLoadLevel, MovesOnAScaledSecondAndAHalfAfterItsSceneStarts) {
  TwoScenes s;
  s.Add<WaitAndLoadLevel>().levelToLoad = "second";
  s.runtime.time().SetTimeScale(0.0f);
  s.runtime.StepFrames(200, kFrame);
  EXPECT_EQ(s.runtime.ActiveSceneName(), "first");
  s.runtime.time().SetTimeScale(1.0f);
  // 74 frames make 1.48 seconds and 76 make 1.52. The 200 frozen frames before do not count.
  s.runtime.StepFrames(74, kFrame);
  EXPECT_EQ(s.runtime.ActiveSceneName(), "first");
  s.runtime.StepFrames(2, kFrame);
  EXPECT_EQ(s.runtime.ActiveSceneName(), "second");
}

TEST(LoadRandomLevel, PicksEveryListedSceneAndRefusesAnEmptyList) {
  TwoScenes s;
  std::set<std::string> loaded;
  for (int i = 0; i < 30; ++i) {
    // A new component for each round, placed in whichever scene the previous round loaded. With
    // even odds, 30 picks would miss one of two scenes about once in 500 million runs.
    LoadRandomLevel& random = s.Add<LoadRandomLevel>();
    random.availableScenes = {"first", "second"};
    random.LoadRandomLevelNow();
    s.runtime.Step(kFrame);
    loaded.insert(s.runtime.ActiveSceneName());
  }
  EXPECT_EQ(loaded, (std::set<std::string>{"first", "second"}));

  const std::string before = s.runtime.ActiveSceneName();
  // With no scenes listed the request logs one error and the current scene stays.
  s.Add<LoadRandomLevel>().LoadRandomLevelNow();
  s.runtime.Step(kFrame);
  EXPECT_EQ(s.runtime.ActiveSceneName(), before);
  EXPECT_EQ(s.runtime.log().CapturedTexts(engine::LogLevel::Error), (std::vector<std::string>{"no scene to load at random"}));
}

TEST(RestartLevel, PlaysTheSameSceneAgainFromItsStart) {
  TwoScenes s;
  s.runtime.LoadSceneNow("second");
  // The reference empties when its entity is destroyed. That tells a rebuilt scene from an
  // untouched one, since both have the same name.
  engine::Ref<engine::Entity> marker = s.runtime.FindByName("second");
  s.Add<RestartLevel>().RestartNow();
  s.runtime.Step(kFrame);
  EXPECT_EQ(s.runtime.ActiveSceneName(), "second");
  EXPECT_FALSE(marker) << "the scene was built again";
  EXPECT_NE(s.runtime.FindByName("second"), nullptr);
}

}  // namespace
}  // namespace game
