#include "engine/render/ShapeAtlas.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

uint8_t AlphaAt(const ShapeAtlas& atlas, int x, int y) {
  return atlas.Pixels()[(static_cast<size_t>(y) * atlas.Width() + x) * 4 + 3];
}

TEST(ShapeAtlas, DiscsAreSolidInsideClearOutsideAndSoftOnTheirEdge) {
  const ShapeAtlas atlas;
  for (float size : {16.0f, 64.0f, 256.0f}) {
    const AtlasRegion& r = atlas.Pick(ShapeAtlas::kDisc, size);
    EXPECT_GE(static_cast<float>(r.w), size);
    EXPECT_EQ(AlphaAt(atlas, r.x + r.w / 2, r.y + r.h / 2), 255);
    EXPECT_EQ(AlphaAt(atlas, r.x, r.y), 0);
    int partial = 0;
    for (int x = 0; x < r.w; ++x) {
      const uint8_t a = AlphaAt(atlas, r.x + x, r.y + r.h / 4);
      if (a > 0 && a < 255) ++partial;
    }
    EXPECT_GE(partial, 2) << "an anti-aliased edge on either side";
  }
}

TEST(ShapeAtlas, PicksTheSmallestCopyThatIsLargeEnoughAndWhiteForUnknownNames) {
  const ShapeAtlas atlas;
  EXPECT_EQ(atlas.Pick(ShapeAtlas::kDisc, 20.0f).w, 24);
  EXPECT_EQ(atlas.Pick(ShapeAtlas::kDisc, 5000.0f).w, 256);
  const AtlasRegion& white = atlas.Pick("no such picture", 10.0f);
  EXPECT_EQ(white.x, atlas.White().x);
  EXPECT_EQ(AlphaAt(atlas, white.x, white.y), 255);
  // The eye keeps its dark pupil: its RGB is not white everywhere it is opaque.
  const AtlasRegion& eye = atlas.Pick(ShapeAtlas::kEyeOpen, 64.0f);
  const size_t pupil = (static_cast<size_t>(eye.y + eye.h / 2) * atlas.Width() + eye.x + eye.w * 2 / 3) * 4;
  EXPECT_LT(atlas.Pixels()[pupil], 64);
  EXPECT_EQ(atlas.Pixels()[pupil + 3], 255);
}

TEST(ShapeAtlas, ThePlaySignPointsRightWhereTheTrianglePointsUp) {
  const ShapeAtlas atlas;
  const AtlasRegion& play = atlas.Pick(ShapeAtlas::kPlay, 64.0f);
  const AtlasRegion& up = atlas.Pick(ShapeAtlas::kTriangle, 64.0f);
  const auto at = [&atlas](const AtlasRegion& r, float fx, float fy) {
    return AlphaAt(atlas, r.x + static_cast<int>(fx * static_cast<float>(r.w - 1)), r.y + static_cast<int>(fy * static_cast<float>(r.h - 1)));
  };
  // Rows run top to bottom: the play sign's flat side is the left edge, its
  // point the middle of the right edge.
  EXPECT_EQ(at(play, 0.05f, 0.1f), 255);
  EXPECT_EQ(at(play, 0.05f, 0.9f), 255);
  EXPECT_EQ(at(play, 0.9f, 0.1f), 0);
  EXPECT_EQ(at(play, 0.9f, 0.9f), 0);
  EXPECT_GT(at(play, 0.9f, 0.5f), 0);
  // The upright triangle is broad at the bottom and narrow at the top.
  EXPECT_EQ(at(up, 0.1f, 0.95f), 255);
  EXPECT_EQ(at(up, 0.1f, 0.1f), 0);
}

}  // namespace
}  // namespace engine
