/*
 * Drives sliders and toggles from code and records what their listeners hear. A listener is told
 * when the stored value really changes, after clamping, and the WithoutNotify setters store a
 * value silently. A toggle group adds a second path: switching one member on switches another off,
 * and that member's listeners must hear it too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"

namespace engine {
namespace {

TEST(Slider, ClampsRoundsAndNotifiesOnlyOnChange) {
  Runtime rt;
  Slider& slider = rt.CreateEntity("slider").AddComponent<Slider>();
  std::vector<float> heard;
  slider.onValueChanged.Subscribe([&](float v) { heard.push_back(v); });

  slider.SetMinValue(-80.0f);
  slider.SetMaxValue(20.0f);
  EXPECT_TRUE(heard.empty());  // 0 lies inside the new range
  slider.SetValue(1.0f);
  slider.SetValue(1.0f);       // no change, no notification
  slider.SetValue(500.0f);     // clamped to the maximum
  slider.SetValue(std::nanf(""));
  slider.SetValueWithoutNotify(-10.0f);
  // Five calls leave two entries: the repeated 1 and the NaN add nothing, and the move to -10 is
  // silent.
  EXPECT_EQ(heard, (std::vector<float>{1.0f, 20.0f}));
  EXPECT_FLOAT_EQ(slider.Value(), -10.0f);

  // A narrower range clamps the value again and says so.
  slider.SetMinValue(0.0f);
  EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
  EXPECT_FLOAT_EQ(heard.back(), 0.0f);

  slider.wholeNumbers = true;
  slider.SetValue(7.6f);
  EXPECT_FLOAT_EQ(slider.Value(), 8.0f);
  slider.StepBy(-1);
  EXPECT_FLOAT_EQ(slider.Value(), 7.0f);
  // The range is now 0 to 20, so 7 lies at 0.35 of it.
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 7.0f / 20.0f);
}

TEST(Toggle, ACodeChangeNotifiesAsAPressDoes) {
  Runtime rt;
  Toggle& toggle = rt.CreateEntity("toggle").AddComponent<Toggle>();
  std::vector<bool> heard;
  toggle.onValueChanged.Subscribe([&](bool on) { heard.push_back(on); });
  toggle.SetIsOn(true);
  toggle.SetIsOn(true);
  // The press flips the toggle off, which gives the false in heard; the return value says that the
  // press was taken.
  EXPECT_TRUE(toggle.Press());
  toggle.SetIsOnWithoutNotify(true);
  EXPECT_EQ(heard, (std::vector<bool>{true, false}));

  toggle.interactable = false;
  EXPECT_FALSE(toggle.Press());
  EXPECT_TRUE(toggle.IsOn());
}

TEST(ToggleGroup, KeepsOneOnAndTellsTheOnesSwitchedOff) {
  Runtime rt;
  ToggleGroup& group = rt.CreateEntity("group").AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<int> offCount(3, 0);
  for (int i = 0; i < 3; ++i) {
    Toggle& t = rt.CreateEntity("t").AddComponent<Toggle>();
    t.SetGroup(&group);
    // Counts the switches to off, by member. i is captured by value because the loop changes it,
    // while offCount already has its full size and is shared by reference.
    t.onValueChanged.Subscribe([&offCount, i](bool on) { offCount[static_cast<size_t>(i)] += on ? 0 : 1; });
    toggles.push_back(&t);
  }
  toggles[0]->SetIsOn(true);
  // The first toggle is never touched here; it goes off through the group.
  toggles[2]->Press();
  EXPECT_FALSE(toggles[0]->IsOn());
  EXPECT_TRUE(toggles[2]->IsOn());
  EXPECT_EQ(offCount, (std::vector<int>{1, 0, 0}));

  // Pressing the one that is on keeps it on; with allowSwitchOff it goes off.
  toggles[2]->Press();
  EXPECT_EQ(group.ActiveToggles(), std::vector<Toggle*>{toggles[2]});
  group.allowSwitchOff = true;
  toggles[2]->Press();
  EXPECT_TRUE(group.ActiveToggles().empty());

  // A destroyed member leaves the group.
  rt.Destroy(toggles[1]->entity());
  // Read straight after Destroy with no Step between, so the group must not wait for the next
  // frame to drop the member.
  EXPECT_EQ(group.Toggles().size(), 2u);
}

}  // namespace
}  // namespace engine
