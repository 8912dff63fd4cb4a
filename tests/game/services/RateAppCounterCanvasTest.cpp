#include "game/services/RateAppCounterCanvas.h"

#include <gtest/gtest.h>

#include <climits>

#include "tests/game/services/ServicesRig.h"

namespace game {
namespace {

// One visit to the menu: its rating prompt counts and maybe shows its panel.
struct Visit {
  explicit Visit(ServicesRig& rig) {
    rig.runtime.LoadSceneNow("Menu");
    panel = &rig.runtime.CreateEntity("RatePanel");
    panel->SetActive(false);
    counter = &rig.runtime.CreateEntity("RateAppCounterCanvas").AddComponent<RateAppCounterCanvas>();
    counter->panelToActivate = panel;
    rig.runtime.Step(ServicesRig::kFrame);
  }
  bool Shown() const { return panel->ActiveSelf(); }

  engine::Entity* panel = nullptr;
  RateAppCounterCanvas* counter = nullptr;
};

// The visits on which the prompt showed, out of `visits`.
std::vector<int> ShownOn(ServicesRig& rig, int visits) {
  std::vector<int> shown;
  for (int v = 1; v <= visits; ++v) {
    if (Visit(rig).Shown()) shown.push_back(v);
  }
  return shown;
}

TEST(RateAppCounterCanvas, ShowsFromTheFourthVisitAndAfterPostponingFromTheTenthFollowingOne) {
  ServicesRig rig;
  engine::PreferenceStore& prefs = rig.runtime.preferences();
  EXPECT_EQ(ShownOn(rig, 5), (std::vector<int>{4, 5}));  // ignoring the prompt shows it again
  EXPECT_EQ(prefs.GetInt("AppRateCounter", -1), 5);

  Visit(rig).counter->ResetAppRateCounter();  // visit 6 shows it; the player says "later"
  EXPECT_EQ(prefs.GetInt("AppRateCounter", -1), 0);
  EXPECT_EQ(prefs.GetInt("RateAppLater", -1), 1);
  EXPECT_EQ(ShownOn(rig, 11), (std::vector<int>{10, 11}));

  Visit(rig).counter->SetAppWasRatedTrue();
  EXPECT_EQ(prefs.GetInt("AppWasRated", -1), 1);
  const int counted = prefs.GetInt("AppRateCounter", -1);
  EXPECT_TRUE(ShownOn(rig, 20).empty());
  EXPECT_EQ(prefs.GetInt("AppRateCounter", -1), counted);  // rated: no longer counted
}

TEST(RateAppCounterCanvas, OddStoredValuesNeverShowTheCountNeverWraps) {
  ServicesRig rig;
  engine::PreferenceStore& prefs = rig.runtime.preferences();
  prefs.SetInt("RateAppLater", 2);
  EXPECT_TRUE(ShownOn(rig, 12).empty());
  EXPECT_EQ(prefs.GetInt("AppRateCounter", -1), 12);

  prefs.SetInt("RateAppLater", 0);
  prefs.SetInt("AppRateCounter", INT_MAX);
  EXPECT_TRUE(Visit(rig).Shown());
  EXPECT_EQ(prefs.GetInt("AppRateCounter", -1), INT_MAX);
}

}  // namespace
}  // namespace game
