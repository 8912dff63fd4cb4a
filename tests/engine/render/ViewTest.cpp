#include "engine/render/View.h"

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/ui/Image.h"

namespace engine {
namespace {

struct WindowCase {
  const char* name;
  float w;
  float h;
};

const WindowCase kWindows[] = {
    {"16:9", 1280, 720}, {"4:3", 1024, 768}, {"21:9", 2560, 1080}, {"HiDPI 16:10", 2880, 1800}, {"portrait", 720, 1280}, {"tiny", 320, 240},
};

TEST(WorldView, FitsTheWholeArenaIntoTheFreePartOfEveryWindowShape) {
  Camera camera;
  camera.boundsMin = {-19.5f, -11.5f};
  camera.boundsMax = {19.5f, 11.5f};
  camera.marginTopPoints = 210.0f;
  camera.marginBottomPoints = 140.0f;
  camera.marginLeftPoints = 150.0f;
  camera.marginRightPoints = 220.0f;
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    const ScreenView screen(c.w, c.h);
    const WorldView view(camera, screen);
    const PixelRect& area = view.FitArea();
    const Vec2 a = view.ToPixels(camera.boundsMin);
    const Vec2 b = view.ToPixels(camera.boundsMax);
    // Inside the free area (y runs down in pixels), so no surface is cut.
    constexpr float kSlack = 0.01f;
    EXPECT_GE(a.x, area.x - kSlack);
    EXPECT_LE(b.x, area.x + area.w + kSlack);
    EXPECT_GE(b.y, area.y - kSlack);
    EXPECT_LE(a.y, area.y + area.h + kSlack);
    // As large as it can be: it touches the area on one of its axes.
    const bool fillsWidth = std::abs((b.x - a.x) - area.w) < 0.5f;
    const bool fillsHeight = std::abs((a.y - b.y) - area.h) < 0.5f;
    EXPECT_TRUE(fillsWidth || fillsHeight);
    // And the world maps back.
    const Vec2 back = view.ToWorld(view.ToPixels({3.0f, -2.0f}));
    EXPECT_NEAR(back.x, 3.0f, 1e-3f);
    EXPECT_NEAR(back.y, -2.0f, 1e-3f);
  }
}

TEST(ScreenView, AnchoredRectsKeepTheirDistanceToTheirEdgeOnEveryWindowShape) {
  for (const WindowCase& c : kWindows) {
    SCOPED_TRACE(c.name);
    const ScreenView screen(c.w, c.h);
    const float s = screen.Scale();
    // The reference screen always fits whole.
    EXPECT_LE(1920.0f * s, c.w + 0.01f);
    EXPECT_LE(1080.0f * s, c.h + 0.01f);
    // 100 points from the top-left corner, whatever the shape.
    const PixelRect topLeft = screen.ToPixels(ScreenRect{{150.0f, 1080.0f - 150.0f}, {100.0f, 100.0f}, anchors::kTopLeft});
    EXPECT_NEAR(topLeft.x, 100.0f * s, 0.01f);
    EXPECT_NEAR(topLeft.y, 100.0f * s, 0.01f);
    const PixelRect bottomRight = screen.ToPixels(ScreenRect{{1920.0f - 150.0f, 150.0f}, {100.0f, 100.0f}, anchors::kBottomRight});
    EXPECT_NEAR(c.w - (bottomRight.x + bottomRight.w), 100.0f * s, 0.01f);
    EXPECT_NEAR(c.h - (bottomRight.y + bottomRight.h), 100.0f * s, 0.01f);
    // A point at its own anchor's place lands on that place of the window.
    const Vec2 p = screen.ToPixels({0.3f * 1920.0f, 1080.0f}, {0.3f, 1.0f});
    EXPECT_NEAR(p.x, 0.3f * c.w, 0.01f);
    EXPECT_NEAR(p.y, 0.0f, 0.01f);
    const Vec2 back = screen.ToReference(screen.ToPixels({400.0f, 300.0f}, anchors::kRight), anchors::kRight);
    EXPECT_NEAR(back.x, 400.0f, 0.01f);
    EXPECT_NEAR(back.y, 300.0f, 0.01f);
  }
}

TEST(ScreenView, EveryAnchorGivesTheSamePlaceOnA16By9Window) {
  const ScreenView screen(1600, 900);
  const Vec2 at{500.0f, 200.0f};
  const Vec2 centre = screen.ToPixels(at, anchors::kCenter);
  for (Vec2 anchor : {anchors::kTopLeft, anchors::kBottomRight, anchors::kTop, anchors::kLeft, Vec2{0.1f, 0.9f}}) {
    const Vec2 p = screen.ToPixels(at, anchor);
    EXPECT_NEAR(p.x, centre.x, 0.01f);
    EXPECT_NEAR(p.y, centre.y, 0.01f);
  }
  EXPECT_NEAR(centre.x, 500.0f * 1600.0f / 1920.0f, 0.01f);
  EXPECT_NEAR(centre.y, 900.0f - 200.0f * 900.0f / 1080.0f, 0.01f);
}

}  // namespace
}  // namespace engine
