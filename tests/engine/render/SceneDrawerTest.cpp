#include "engine/render/SceneDrawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"

namespace engine {
namespace {

// Text of a fixed size per character, as a backend's cache would hand out.
class FixedText : public TextSource {
 public:
  Texture Get(const std::string& text, int pixelSize, int) override {
    lastPixelSize = pixelSize;
    return {7, static_cast<int>(text.size()) * pixelSize / 2, pixelSize};
  }
  int lastPixelSize = 0;
};

struct DrawFixture {
  Runtime rt;
  ShapeAtlas atlas;
  SceneDrawer drawer{atlas};
  FixedText text;
  SceneDrawer::Frame frame;
  ScreenView screen{1000.0f, 1000.0f};

  DrawFixture() {
    Camera& camera = rt.CreateEntity("camera").AddComponent<Camera>();
    camera.boundsMin = {-5.0f, -5.0f};
    camera.boundsMax = {5.0f, 5.0f};  // 100 pixels a unit, origin in the middle
  }
  SpriteRenderer& Sprite(const char* name, Vec2 at, int order, Color color = Color::White()) {
    Entity& e = rt.CreateEntity(name);
    e.transform().localPosition = Vec3{at};
    SpriteRenderer& s = e.AddComponent<SpriteRenderer>();
    s.sortingOrder = order;
    s.color = color;
    return s;
  }
  void Build() { drawer.Build(rt, screen, text, frame); }
  // The centre of the quad drawn n-th in the scene list.
  Vec2 QuadCentre(const DrawList& list, size_t n) const {
    Vec2 sum;
    for (int k = 0; k < 6; ++k) sum += list.vertices[static_cast<size_t>(list.indices[n * 6 + k])].position;
    return sum / 6.0f;
  }
};

TEST(SceneDrawer, DrawsSpritesByOrderInOneBatchWhereTheCameraPutsThem) {
  DrawFixture f;
  f.Sprite("front", {1.0f, 0.0f}, 5);
  f.Sprite("back", {-2.0f, 1.0f}, -3);
  f.Sprite("middle", {0.0f, -1.0f}, 0);
  f.Build();
  ASSERT_EQ(f.frame.scene.batches.size(), 1u);
  ASSERT_EQ(f.frame.scene.TriangleCount(), 6u);
  const Vec2 first = f.QuadCentre(f.frame.scene, 0);
  const Vec2 second = f.QuadCentre(f.frame.scene, 1);
  const Vec2 third = f.QuadCentre(f.frame.scene, 2);
  EXPECT_NEAR(first.x, 300.0f, 0.01f);  // back: x -2, y 1 (up is smaller pixel y)
  EXPECT_NEAR(first.y, 400.0f, 0.01f);
  EXPECT_NEAR(second.y, 600.0f, 0.01f);
  EXPECT_NEAR(third.x, 600.0f, 0.01f);
}

TEST(SceneDrawer, TracksMoveFadeAndSwapFramesOnlyInThePicture) {
  DrawFixture f;
  SpriteRenderer& s = f.Sprite("animated", {0.0f, 0.0f}, 0);
  s.frames = {ShapeAtlas::kEyeOpen, ShapeAtlas::kEyeCaught};
  Animator& animator = s.entity().AddComponent<Animator>();
  AnimatorState& state = animator.AddState("Hit", 1.0f);
  state.tracks.push_back({"", TrackProperty::MoveX, {{0.0f, 0.0f}, {1.0f, 2.0f}}});
  state.tracks.push_back({"", TrackProperty::Alpha, {{0.0f, 0.5f}}});
  state.tracks.push_back({"", TrackProperty::Frame, {{0.0f, 1.0f}}});
  animator.Play("Hit");
  f.rt.StepFrames(25, 0.02f);  // half way
  f.Build();
  EXPECT_NEAR(f.QuadCentre(f.frame.scene, 0).x, 500.0f + 100.0f, 0.5f);
  EXPECT_EQ(f.frame.scene.vertices[0].a, 128);
  const AtlasRegion& caught = f.atlas.Pick(ShapeAtlas::kEyeCaught, 100.0f);
  EXPECT_NEAR(f.frame.scene.vertices[3].uv.x * f.atlas.Width(), static_cast<float>(caught.x), 0.01f);
  EXPECT_EQ(s.transform().Position().x, 0.0f);  // the game's transform is untouched
}

TEST(SceneDrawer, StaticSpritesGoIntoTheBackgroundOnceAndNewOnesAreAdded) {
  DrawFixture f;
  SpriteRenderer& wall = f.Sprite("wall", {0.0f, -4.0f}, 0);
  wall.isStatic = true;
  f.Sprite("runner", {0.0f, 0.0f}, 10);
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Rebuild);
  EXPECT_EQ(f.frame.background.TriangleCount(), 2u);
  EXPECT_EQ(f.frame.scene.TriangleCount(), 2u);
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Keep);
  EXPECT_TRUE(f.frame.background.Empty());

  // A stain appears: only it is drawn into the background.
  SpriteRenderer& stain = f.Sprite("stain", {1.0f, -3.5f}, 1);
  stain.isStatic = true;
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Append);
  EXPECT_EQ(f.frame.background.TriangleCount(), 2u);
  // A stain on the wall comes before the first stain in the scene's order,
  // but lies over everything already drawn: still only it is added.
  SpriteRenderer& onWall = f.Sprite("stain on the wall", {0.5f, 0.0f}, 2);
  onWall.isStatic = true;
  onWall.entity().SetParent(&wall.entity());
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Append);
  EXPECT_EQ(f.frame.background.TriangleCount(), 2u);
  // One that lies under what is drawn already needs the whole layer again.
  SpriteRenderer& under = f.Sprite("under", {0.0f, 3.0f}, -5);
  under.isStatic = true;
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Rebuild);
  EXPECT_EQ(f.frame.background.TriangleCount(), 8u);
  under.entity().SetActive(false);
  onWall.entity().SetActive(false);
  f.Build();
  // A static sprite that moves after all, or a new window size: all again.
  wall.transform().localPosition.x = 1.0f;
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Rebuild);
  EXPECT_EQ(f.frame.background.TriangleCount(), 4u);
  f.screen = ScreenView(800.0f, 600.0f);
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Rebuild);
  // The wall that moved is drawn with the moving sprites from then on, so
  // moving it again leaves the background alone.
  EXPECT_EQ(f.frame.background.TriangleCount(), 2u);
  EXPECT_EQ(f.frame.scene.TriangleCount(), 4u);
  wall.transform().localPosition.x = 3.0f;
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Keep);
}

TEST(SceneDrawer, TextIsDrawnUprightNeverBelowItsFloorAndOverTheWorldOnTheOverlay) {
  DrawFixture f;
  Entity& world = f.rt.CreateEntity("popup");
  world.transform().localRotationDegrees = 180.0f;
  TextLabel& label = world.AddComponent<TextLabel>();
  label.text = "+3";
  label.fontSize = 0.1f;  // 10 pixels at 100 a unit
  label.minHeightFraction = 0.04f;
  f.Sprite("over everything in the world", {0.0f, 0.0f}, 1000);
  Entity& hud = f.rt.CreateEntity("hud");
  hud.transform().localPosition = {960.0f, 540.0f, 0.0f};
  TextLabel& score = hud.AddComponent<TextLabel>();
  score.text = "12";
  score.screenSpace = true;
  score.fontSize = 48.0f;
  score.sortingOrder = -50;
  f.Build();
  ASSERT_EQ(f.frame.scene.batches.size(), 3u);  // text, sprite, overlay text
  EXPECT_EQ(f.frame.scene.batches[0].texture, 7);
  EXPECT_EQ(f.frame.scene.batches[1].texture, kNoTexture);  // a plain box is a solid fill
  EXPECT_EQ(f.frame.scene.batches[2].texture, 7);
  EXPECT_EQ(f.text.lastPixelSize, 25);  // 48 points on a window 1000 wide
  // Upright although its entity is upside down: the picture's top left
  // corner is the top left one on the screen, 40 pixels (4 % of 1000)
  // above its bottom right.
  Vec2 topLeft, bottomRight;
  for (int k = 0; k < 6; ++k) {
    const DrawVertex& v = f.frame.scene.vertices[static_cast<size_t>(f.frame.scene.indices[static_cast<size_t>(k)])];
    if (v.uv.x == 0.0f && v.uv.y == 0.0f) topLeft = v.position;
    if (v.uv.x == 1.0f && v.uv.y == 1.0f) bottomRight = v.position;
  }
  EXPECT_LT(topLeft.x, bottomRight.x);
  EXPECT_NEAR(bottomRight.y - topLeft.y, 40.0f, 0.5f);
  // And as a software renderer draws fastest: top left first, clockwise.
  EXPECT_EQ(f.frame.scene.vertices[static_cast<size_t>(f.frame.scene.indices[0])].position, topLeft);
}

TEST(SceneDrawer, ParticlesBurstOnceAndDieWithTheirLifetimeOnTheGamesScaledTime) {
  DrawFixture f;
  Entity& e = f.rt.CreateEntity("burst");
  ParticleSystem& p = e.AddComponent<ParticleSystem>();
  p.burstCount = 12;
  p.ratePerSecond = 0.0f;
  p.lifetimeSeconds = 0.5f;
  Random untouched;
  untouched.Seed(99);
  f.rt.random().Seed(99);
  f.rt.Step(0.02f);
  f.Build();
  EXPECT_EQ(f.drawer.LiveParticleCount(), 12u);
  f.rt.time().SetTimeScale(0.0f);
  for (int i = 0; i < 60; ++i) {
    f.rt.Step(0.02f);
    f.Build();
  }
  EXPECT_EQ(f.drawer.LiveParticleCount(), 12u);  // a pause holds them
  f.rt.time().SetTimeScale(1.0f);
  for (int i = 0; i < 30; ++i) {
    f.rt.Step(0.02f);
    f.Build();
  }
  EXPECT_EQ(f.drawer.LiveParticleCount(), 0u);
  // The game's random numbers are left alone: the picture has its own.
  EXPECT_EQ(f.rt.random().NextU64(), untouched.NextU64());
  e.SetActive(false);
  f.Build();
  EXPECT_TRUE(f.frame.scene.Empty());
}

TEST(SceneDrawer, ATurnedCircleIsDrawnUprightUnlessItIsSquashed) {
  DrawFixture f;
  SpriteRenderer& body = f.Sprite("body", {0.0f, 0.0f}, 0);
  body.shape = SpriteShape::Circle;
  body.entity().transform().localRotationDegrees = 30.0f;
  f.Build();
  auto upright = [&] {
    const auto& v = f.frame.scene.vertices;
    return v[0].position.y == v[1].position.y && v[1].position.x == v[2].position.x;
  };
  EXPECT_TRUE(upright());
  EXPECT_NEAR(f.frame.scene.vertices[1].position.x - f.frame.scene.vertices[0].position.x, 100.0f, 0.01f);
  body.entity().transform().localScale = {1.5f, 1.0f, 1.0f};  // squashed across its turn
  f.Build();
  EXPECT_FALSE(upright());
}

TEST(SceneDrawer, PolygonEdgesFadeOutwardsOnePixelWhateverTheWindingOrMirroring) {
  for (float mirror : {1.0f, -1.0f}) {
    for (bool clockwise : {false, true}) {
      DrawFixture f;
      SpriteRenderer& s = f.Sprite("stain", {0.0f, 0.0f}, 0);
      s.shape = SpriteShape::Polygon;
      s.points = {{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}};
      if (clockwise) std::reverse(s.points.begin(), s.points.end());
      s.entity().transform().localScale.y = mirror;
      f.Build();
      // The square spans 400..600 pixels; every faded corner lies outside it.
      int faded = 0;
      for (const DrawVertex& v : f.frame.scene.vertices) {
        if (v.a != 0) continue;
        ++faded;
        const bool outside = v.position.x < 400.0f || v.position.x > 600.0f || v.position.y < 400.0f || v.position.y > 600.0f;
        EXPECT_TRUE(outside) << "mirror " << mirror << " clockwise " << clockwise;
        EXPECT_GE(v.position.x, 399.0f - 0.01f);
        EXPECT_LE(v.position.x, 601.0f + 0.01f);
      }
      EXPECT_EQ(faded, 8);
    }
  }
}

}  // namespace
}  // namespace engine
