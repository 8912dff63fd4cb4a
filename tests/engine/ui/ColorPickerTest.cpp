/*
 * Checks the conversion between RGB and HSV, then the picker that holds a colour, then the areas
 * through which a point or an arrow step edits it. A pick or step on an area changes the picker it
 * points to, and the tests read the result back from that picker. The square edits saturation and
 * value and the bar edits hue, so an edit through one has to leave the other's part alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Runtime.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/ColorPickerArea.h"
#include "engine/ui/ControlGroup.h"

namespace engine {
namespace {

// Compares channel by channel with a small tolerance, since a trip through HSV can leave rounding
// errors.
void ExpectNear(Color a, Color b) {
  EXPECT_NEAR(a.r, b.r, 1e-5f);
  EXPECT_NEAR(a.g, b.g, 1e-5f);
  EXPECT_NEAR(a.b, b.b, 1e-5f);
  EXPECT_NEAR(a.a, b.a, 1e-5f);
}

TEST(ColorPicker, HueSaturationAndValueMatchTheColour) {
  struct Case {
    Color rgb;
    Hsv hsv;
  };
  // Hue is a fraction of a full turn with red at 0. For {1, 0, 0.5} red is the largest channel, so
  // the hue is (0 - 0.5) / 6 = -1/12, wrapped up to 11/12. For {0.25, 0.25, 1} the saturation is
  // (1 - 0.25) / 1 = 0.75. Grey and black have no hue of their own and expect 0.
  const Case cases[] = {
      {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 1.0f}},
      {{1.0f, 1.0f, 0.0f, 1.0f}, {1.0f / 6.0f, 1.0f, 1.0f}},
      {{0.0f, 0.5f, 0.0f, 1.0f}, {2.0f / 6.0f, 1.0f, 0.5f}},
      {{0.0f, 1.0f, 1.0f, 1.0f}, {3.0f / 6.0f, 1.0f, 1.0f}},
      {{0.25f, 0.25f, 1.0f, 1.0f}, {4.0f / 6.0f, 0.75f, 1.0f}},
      {{1.0f, 0.0f, 0.5f, 1.0f}, {11.0f / 12.0f, 1.0f, 1.0f}},
      {{0.5f, 0.5f, 0.5f, 1.0f}, {0.0f, 0.0f, 0.5f}},
      {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    const Hsv hsv = RgbToHsv(c.rgb);
    EXPECT_NEAR(hsv.h, c.hsv.h, 1e-5f) << c.rgb.r << " " << c.rgb.g << " " << c.rgb.b;
    EXPECT_NEAR(hsv.s, c.hsv.s, 1e-5f);
    EXPECT_NEAR(hsv.v, c.hsv.v, 1e-5f);
    ExpectNear(HsvToRgb(c.hsv), c.rgb);
  }
  ExpectNear(HsvToRgb({1.0f, 1.0f, 1.0f}), {1.0f, 0.0f, 0.0f, 1.0f});  // a full turn is red again
}

TEST(ColorPicker, NotifiesOnlyWhenTheColourChangesAndRefusesWhatIsNoColour) {
  Runtime rt;
  ColorPicker& picker = rt.CreateEntity("picker").AddComponent<ColorPicker>();
  std::vector<Color> heard;
  picker.onColorChanged.Subscribe([&](Color c) { heard.push_back(c); });
  picker.SetColor({1.0f, 0.0f, 0.0f, 1.0f});
  picker.SetColor({1.0f, 0.0f, 0.0f, 1.0f});
  picker.SetColor({std::nanf(""), 0.0f, 0.0f, 1.0f});
  // Stores blue silently. The next call is heard because it differs from this stored blue; without
  // it, red would follow red and the count would stay at 1.
  picker.SetColorWithoutNotify({0.0f, 0.0f, 1.0f, 0.5f});
  picker.SetColor({2.0f, -1.0f, 0.0f, 1.0f});  // clamped: red again
  ASSERT_EQ(heard.size(), 2u);
  ExpectNear(heard[0], {1.0f, 0.0f, 0.0f, 1.0f});
  ExpectNear(heard[1], {1.0f, 0.0f, 0.0f, 1.0f});

  // The hue bar keeps saturation, value and alpha.
  picker.SetColor({0.0f, 0.5f, 0.0f, 0.8f});
  // The colour starts at hue 1/3, saturation 1 and value 0.5; moving the hue to 0.5 gives cyan at
  // the same half value.
  picker.SetHue(0.5f);
  ExpectNear(picker.GetColor(), {0.0f, 0.5f, 0.5f, 0.8f});
  picker.SetHue(std::nanf(""));
  EXPECT_NEAR(picker.GetHsv().h, 0.5f, 1e-6f);
}

TEST(ColorPicker, KeepsItsHueThroughGreyAndBlack) {
  Runtime rt;
  ColorPicker& picker = rt.CreateEntity("picker").AddComponent<ColorPicker>();
  picker.SetColor({0.0f, 0.0f, 1.0f, 1.0f});
  // At zero saturation or zero value the RGB channels no longer tell the hue, so the picker has to
  // remember it apart from them.
  picker.SetSaturationValue(0.0f, 1.0f);
  ExpectNear(picker.GetColor(), Color::White());
  picker.SetSaturationValue(1.0f, 0.0f);
  ExpectNear(picker.GetColor(), {0.0f, 0.0f, 0.0f, 1.0f});
  picker.SetSaturationValue(1.0f, 1.0f);
  // Blue again, not red.
  ExpectNear(picker.GetColor(), {0.0f, 0.0f, 1.0f, 1.0f});
  picker.SetColor({0.5f, 0.5f, 0.5f, 1.0f});
  EXPECT_NEAR(picker.GetHsv().h, 4.0f / 6.0f, 1e-5f) << "a grey set from code keeps the hue too";
}

TEST(ColorPicker, TakesAPresetSwatch) {
  Runtime rt;
  ColorPicker& picker = rt.CreateEntity("picker").AddComponent<ColorPicker>();
  picker.swatches = {{1.0f, 0.5f, 0.0f, 1.0f}, {0.2f, 0.8f, 0.4f, 1.0f}};
  EXPECT_TRUE(picker.PickSwatch(1));
  ExpectNear(picker.GetColor(), picker.swatches[1]);
  // With two swatches the valid indexes are 0 and 1; one past the end and a negative index are
  // refused and leave the colour as it was.
  EXPECT_FALSE(picker.PickSwatch(2));
  EXPECT_FALSE(picker.PickSwatch(-1));
  ExpectNear(picker.GetColor(), picker.swatches[1]);
}

struct PickerParts {
  PickerParts() {
    // The batch lasts until the constructor ends, so both areas have their picker, and the bar its
    // kind, before they wake. The square keeps the default kind.
    Runtime::CreationBatch batch(rt);
    Entity& root = rt.CreateEntity("picker");
    picker = &root.AddComponent<ColorPicker>();
    Entity& squareEntity = rt.CreateEntity("square");
    squareEntity.SetParent(&root);
    square = &squareEntity.AddComponent<ColorPickerArea>();
    square->picker = picker;
    Entity& hueEntity = rt.CreateEntity("hue");
    hueEntity.SetParent(&root);
    hue = &hueEntity.AddComponent<ColorPickerArea>();
    hue->kind = ColorPickerArea::Kind::Hue;
    hue->picker = picker;
  }
  Runtime rt;
  ColorPicker* picker = nullptr;
  ColorPickerArea* square = nullptr;
  ColorPickerArea* hue = nullptr;
};

TEST(ColorPickerArea, APointOfTheSquareOrBarSetsTheColour) {
  PickerParts p;
  p.picker->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
  // x is the saturation and y the value, so red at half saturation and full value becomes {1, 0.5,
  // 0.5}.
  p.square->PickAt({0.5f, 1.0f});
  ExpectNear(p.picker->GetColor(), {1.0f, 0.5f, 0.5f, 1.0f});
  EXPECT_EQ(p.square->Marker(), (Vec2{0.5f, 1.0f}));
  // The bar reads x alone, so the 0.9 in y changes nothing. Hue 1/3 is green, and the saturation
  // of 0.5 picked on the square carries over.
  p.hue->PickAt({1.0f / 3.0f, 0.9f});
  ExpectNear(p.picker->GetColor(), {0.5f, 1.0f, 0.5f, 1.0f});
  EXPECT_NEAR(p.hue->Marker().x, 1.0f / 3.0f, 1e-6f);
  // A point outside is pulled to the nearest edge, here saturation 0 and value 1, which is white.
  p.square->PickAt({-3.0f, 7.0f});
  ExpectNear(p.picker->GetColor(), Color::White());
}

TEST(ColorPickerArea, ArrowStepsStayInsideAndSayWhenTheyWouldLeave) {
  PickerParts p;
  p.picker->SetColor({1.0f, 0.0f, 0.0f, 1.0f});  // the square's top right corner
  EXPECT_FALSE(p.square->Step({1.0f, 0.0f}));
  EXPECT_FALSE(p.square->Step({0.0f, 1.0f}));
  // One arrow step is 0.05, so the saturation goes from 1 to 0.95.
  EXPECT_TRUE(p.square->Step({-1.0f, 0.0f}));
  EXPECT_NEAR(p.picker->GetHsv().s, 0.95f, 1e-5f);
  EXPECT_TRUE(p.square->Step({0.0f, -1.0f}));
  EXPECT_NEAR(p.picker->GetHsv().v, 0.95f, 1e-5f);

  EXPECT_FALSE(p.hue->Step({0.0f, 1.0f})) << "up and down leave the bar";
  // The hue does not wrap round from 0 to 1 on a step, although both ends are the same red.
  EXPECT_FALSE(p.hue->Step({-1.0f, 0.0f})) << "red is its left end";
  EXPECT_TRUE(p.hue->Step({1.0f, 0.0f}));
  EXPECT_NEAR(p.picker->GetHsv().h, 0.05f, 1e-5f);
}

TEST(ColorPickerArea, ASwitchedOffGroupOrPickerTakesNoInput) {
  PickerParts p;
  p.picker->SetColor({1.0f, 0.0f, 0.0f, 1.0f});
  ControlGroup& group = p.picker->entity().AddComponent<ControlGroup>();
  group.interactable = false;
  p.square->PickAt({0.0f, 0.0f});
  EXPECT_FALSE(p.hue->Step({1.0f, 0.0f}));
  group.interactable = true;
  p.picker->interactable = false;
  p.square->PickAt({0.0f, 0.0f});
  // Either pick at {0, 0} would have turned the colour black, so this one check covers both the
  // group's switch and the picker's.
  ExpectNear(p.picker->GetColor(), {1.0f, 0.0f, 0.0f, 1.0f});
  p.picker->interactable = true;
  p.square->PickAt({0.0f, 0.0f});
  ExpectNear(p.picker->GetColor(), {0.0f, 0.0f, 0.0f, 1.0f});
}

}  // namespace
}  // namespace engine
