#include "engine/render/SceneDrawer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/Runtime.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/PaintLayer.h"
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

TEST(SceneDrawer, ASmallTurnedCapsuleOfTheBatsShapeIsOneQuadOfTheCapsulePictureOthersAreSliced) {
  struct Case {
    const char* name;
    Vec2 size;
    float degrees;
    bool onePicture;
  };
  const Case cases[] = {
      {"turned, three to one", {0.46f, 0.15f}, 40.0f, true},
      {"turned, with its outline's shape", {0.55f, 0.24f}, 40.0f, true},
      {"upright", {0.46f, 0.15f}, 0.0f, false},
      {"turned but nearly round", {0.3f, 0.25f}, 40.0f, false},
      {"turned but long on the screen", {3.0f, 1.0f}, 40.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DrawFixture f;
    SpriteRenderer& bat = f.Sprite("bat", {0.0f, 0.0f}, 0);
    bat.shape = SpriteShape::Capsule;
    bat.size = c.size;
    bat.entity().transform().localRotationDegrees = c.degrees;
    f.Build();
    const DrawList& list = f.frame.scene;
    ASSERT_FALSE(list.indices.empty());
    EXPECT_EQ(list.indices.size() == 6u, c.onePicture) << list.indices.size() << " indices";
    if (!c.onePicture) continue;
    // The quad keeps the capsule's length and height on the screen, along its turn.
    const Vec2 p0 = list.vertices[0].position, p1 = list.vertices[1].position, p3 = list.vertices[3].position;
    const float a = (p1 - p0).Length(), b = (p3 - p0).Length();
    EXPECT_NEAR(std::max(a, b), c.size.x * 100.0f, 0.5f);
    EXPECT_NEAR(std::min(a, b), c.size.y * 100.0f, 0.5f);
    // Its texture coordinates lie inside one copy of the capsule picture.
    const AtlasRegion& r = f.atlas.Pick(ShapeAtlas::kCapsule, c.size.x * 100.0f);
    for (int k = 0; k < 4; ++k) {
      const Vec2 uv = list.vertices[static_cast<size_t>(k)].uv;
      EXPECT_GE(uv.x * static_cast<float>(f.atlas.Width()), static_cast<float>(r.x) - 0.01f);
      EXPECT_LE(uv.x * static_cast<float>(f.atlas.Width()), static_cast<float>(r.x + r.w) + 0.01f);
      EXPECT_GE(uv.y * static_cast<float>(f.atlas.Height()), static_cast<float>(r.y) - 0.01f);
      EXPECT_LE(uv.y * static_cast<float>(f.atlas.Height()), static_cast<float>(r.y + r.h) + 0.01f);
    }
  }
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

// A square mark of half size `half` round `at`, in the layer's space.
PaintMark Square(Vec2 at, float half, int order, Color color) {
  return {{at + Vec2{-half, -half}, at + Vec2{half, -half}, at + Vec2{half, half}, at + Vec2{-half, half}}, color, order};
}

// A square polygon is two triangles and a faded strip of two along each edge.
constexpr size_t kSquareMarkTriangles = 10;

// The colours of the list's triangles in drawing order, one entry per run.
std::vector<uint8_t> RedRuns(const DrawList& list) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i < list.indices.size(); i += 3) {
    const uint8_t red = list.vertices[static_cast<size_t>(list.indices[i])].r;
    if (out.empty() || out.back() != red) out.push_back(red);
  }
  return out;
}

TEST(SceneDrawer, PaintOnAPartThatStaysPutIsBakedIntoTheBackgroundOnceAsItLands) {
  DrawFixture f;
  SpriteRenderer& wall = f.Sprite("wall", {0.0f, -4.0f}, 0, {0.5f, 0.5f, 0.5f, 1.0f});
  wall.isStatic = true;
  PaintLayer& paint = wall.entity().AddComponent<PaintLayer>();
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Rebuild);

  // Two marks land; the later one lies under the earlier in drawing order.
  paint.Add(Square({0.0f, 0.5f}, 0.2f, 5, {1.0f, 0.0f, 0.0f, 1.0f}));
  paint.Add(Square({0.1f, 0.5f}, 0.2f, 3, {0.2f, 0.0f, 0.0f, 1.0f}));
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Append);
  EXPECT_EQ(f.frame.background.TriangleCount(), 2 * kSquareMarkTriangles) << "only the marks";
  EXPECT_EQ(RedRuns(f.frame.background), (std::vector<uint8_t>{51, 255})) << "by their drawing order";
  EXPECT_TRUE(f.frame.scene.Empty());
  EXPECT_TRUE(f.frame.layerPictures.empty());
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Keep) << "nothing of them is drawn again";
  EXPECT_TRUE(f.frame.background.Empty());

  paint.Add(Square({-1.0f, 0.5f}, 0.2f, 6, {0.6f, 0.0f, 0.0f, 1.0f}));
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Append);
  EXPECT_EQ(f.frame.background.TriangleCount(), kSquareMarkTriangles);

  // A new window size draws the layer anew: the wall, then all its paint over it.
  f.screen = ScreenView(800.0f, 600.0f);
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Rebuild);
  EXPECT_EQ(f.frame.background.TriangleCount(), 2 + 3 * kSquareMarkTriangles);
  EXPECT_EQ(RedRuns(f.frame.background), (std::vector<uint8_t>{128, 51, 255, 153}));
  // A static sprite that appears later would cover the paint if it were
  // only added: the layer is drawn anew with the paint on top.
  f.Sprite("late", {3.0f, 3.0f}, 1, {0.1f, 0.1f, 0.1f, 1.0f}).isStatic = true;
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Rebuild);
  EXPECT_EQ(RedRuns(f.frame.background), (std::vector<uint8_t>{128, 26, 51, 255, 153}));
  EXPECT_EQ(f.drawer.MovingPaintLayerCount(), 0u);
}

TEST(SceneDrawer, PaintOnAMovingPartGetsAPictureOfItsOwnThatMovesWithIt) {
  DrawFixture f;
  SpriteRenderer& part = f.Sprite("part", {2.0f, 0.0f}, 0);
  part.isStatic = true;  // said to stay put, found moving
  PaintLayer& paint = part.entity().AddComponent<PaintLayer>();
  paint.sortingOrder = 4;
  paint.Add(Square({0.0f, 0.0f}, 0.5f, 1, {1.0f, 0.0f, 0.0f, 1.0f}));
  f.Build();
  EXPECT_EQ(f.frame.background.TriangleCount(), 2 + kSquareMarkTriangles) << "in the background while it stays put";

  part.transform().localPosition.x = 3.0f;
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Rebuild);
  EXPECT_EQ(f.frame.background.TriangleCount(), 2u) << "its paint left the background";
  ASSERT_EQ(f.frame.layerPictures.size(), 1u);
  const SceneDrawer::LayerPicture first = f.frame.layerPictures[0];
  EXPECT_TRUE(IsLayerTexture(first.texture));
  EXPECT_TRUE(first.clear);
  EXPECT_EQ(first.list.TriangleCount(), kSquareMarkTriangles);
  // The mark and room round it, at the view's 100 pixels a unit.
  EXPECT_EQ(first.widthPixels, 220);
  EXPECT_EQ(first.heightPixels, 220);
  auto pictureQuad = [&]() -> std::optional<Vec2> {
    for (const DrawBatch& b : f.frame.scene.batches) {
      if (b.texture != first.texture) continue;
      EXPECT_EQ(b.indexCount, 6);
      Vec2 sum;
      for (int k = 0; k < 6; ++k) sum += f.frame.scene.vertices[static_cast<size_t>(f.frame.scene.indices[static_cast<size_t>(b.firstIndex + k)])].position;
      return sum / 6.0f;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(pictureQuad().has_value());
  EXPECT_NEAR(pictureQuad()->x, 800.0f, 0.01f) << "where the part is";
  EXPECT_NEAR(pictureQuad()->y, 500.0f, 0.01f);
  EXPECT_EQ(f.drawer.MovingPaintLayerCount(), 1u);

  f.Build();  // the part itself is drawn with the moving sprites from now on
  EXPECT_EQ(f.frame.background.TriangleCount(), 0u);
  part.transform().localPosition.x = 1.0f;
  f.Build();
  EXPECT_EQ(f.frame.backgroundUpdate, SceneDrawer::BackgroundUpdate::Keep);
  EXPECT_TRUE(f.frame.layerPictures.empty()) << "the picture stays as it is";
  EXPECT_NEAR(pictureQuad()->x, 600.0f, 0.01f) << "and goes with the part";

  // A mark within the picture is drawn into it alone; one beyond needs a
  // larger picture with everything.
  paint.Add(Square({0.4f, 0.0f}, 0.2f, 2, {0.5f, 0.0f, 0.0f, 1.0f}));
  f.Build();
  ASSERT_EQ(f.frame.layerPictures.size(), 1u);
  EXPECT_FALSE(f.frame.layerPictures[0].clear);
  EXPECT_EQ(f.frame.layerPictures[0].list.TriangleCount(), kSquareMarkTriangles);
  paint.Add(Square({3.0f, 0.0f}, 0.2f, 3, {0.2f, 0.0f, 0.0f, 1.0f}));
  f.Build();
  ASSERT_EQ(f.frame.layerPictures.size(), 1u);
  EXPECT_TRUE(f.frame.layerPictures[0].clear);
  EXPECT_EQ(f.frame.layerPictures[0].texture, first.texture);
  EXPECT_EQ(RedRuns(f.frame.layerPictures[0].list), (std::vector<uint8_t>{255, 128, 51}));
  EXPECT_GT(f.frame.layerPictures[0].widthPixels, 400);

  f.rt.Destroy(part.entity());
  f.rt.Step(0.02f);
  f.Build();
  EXPECT_EQ(f.frame.releasedLayerTextures, (std::vector<int>{first.texture}));
  EXPECT_EQ(f.drawer.PaintLayerCount(), 0u);
}

}  // namespace
}  // namespace engine
