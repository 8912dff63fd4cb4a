/*
 * Puts modal layers over a menu button and checks whether a click still reaches it. An active
 * layer raises the UI's input floor to its sorting order, and controls below the floor take no
 * press. With several layers up the highest order counts, and the floor has to be worked out again
 * when a layer is switched off, switched on or destroyed.
 */
#include "engine/ui/ModalLayer.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiSystem.h"

namespace engine {
namespace {

// A 1920x1080 window with a menu button at order 5; layers come over it.
struct LayerFixture {
  Runtime rt;
  NullRenderBackend backend;
  int menuPresses = 0;

  LayerFixture() {
    rt.SetRenderBackend(&backend);
    rt.ui().SetScreen(ScreenView(1920.0f, 1080.0f));
    Entity& e = rt.CreateEntity("menu");
    e.AddComponent<Image>().rect = {{500.0f, 500.0f}, {200.0f, 100.0f}};
    e.GetComponent<Image>()->sortingOrder = 5;
    // The handler holds this, so the fixture must not be copied or moved once it is built.
    e.AddComponent<Button>().onClick.Add([this] { ++menuPresses; });
  }
  Entity& Layer(const std::string& name, int order) {
    Runtime::CreationBatch batch(rt);  // the layer wakes with its order set
    Entity& e = rt.CreateEntity(name);
    e.AddComponent<ModalLayer>().sortingOrder = order;
    return e;
  }
  void PressMenu() {
    // Pixel y runs down, so 580 is 1080 - 500, the button's centre.
    rt.ui().PointerDown(0, {500.0f, 580.0f}, 0.0);
    rt.ui().PointerUp(0, {500.0f, 580.0f});
  }
};

TEST(ModalLayer, WhileALayerIsUpTheControlsBelowItTakeNoPressAndTheyDoAgainOnceItGoes) {
  LayerFixture f;
  Entity& ad = f.Layer("ad", 900);
  EXPECT_EQ(f.rt.ui().InputFloor(), 900);
  f.PressMenu();
  EXPECT_EQ(f.menuPresses, 0);

  ad.SetActive(false);
  f.PressMenu();
  EXPECT_EQ(f.menuPresses, 1);
  ad.SetActive(true);
  f.PressMenu();
  EXPECT_EQ(f.menuPresses, 1);
  f.rt.Destroy(ad);
  // Destroy is followed by one frame before the floor is read; SetActive above needed none.
  f.rt.Step(0.02f);
  EXPECT_EQ(f.rt.ui().InputFloor(), UiSystem::kNoInputFloor);
  f.PressMenu();
  EXPECT_EQ(f.menuPresses, 2);
}

TEST(ModalLayer, LayersUpTogetherLeaveTheHighestInChargeWhicheverGoesFirst) {
  struct Case {
    const char* goesFirst;
    int floorAfter;
  };
  // Taking the question (400) away first leaves the floor at 900, and taking the ad (900) away
  // first lowers it to 400.
  for (const Case& c : {Case{"question", 900}, Case{"ad", 400}}) {
    SCOPED_TRACE(c.goesFirst);
    LayerFixture f;
    Entity& question = f.Layer("question", 400);
    Entity& ad = f.Layer("ad", 900);
    EXPECT_EQ(f.rt.ui().InputFloor(), 900);
    (std::string(c.goesFirst) == "ad" ? ad : question).SetActive(false);
    EXPECT_EQ(f.rt.ui().InputFloor(), c.floorAfter);
    // The menu's order of 5 is below either floor, so one remaining layer is enough to block it.
    f.PressMenu();
    EXPECT_EQ(f.menuPresses, 0);
    (std::string(c.goesFirst) == "ad" ? question : ad).SetActive(false);
    EXPECT_EQ(f.rt.ui().InputFloor(), UiSystem::kNoInputFloor);
    f.PressMenu();
    EXPECT_EQ(f.menuPresses, 1);
  }
}

}  // namespace
}  // namespace engine
