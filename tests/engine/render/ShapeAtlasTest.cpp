/*
 * Builds a shape atlas in memory and reads its pixels back to check how a disc's edge is drawn and
 * which copy of a picture a requested size gets.
 */
#include "engine/render/ShapeAtlas.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

uint8_t AlphaAt(const ShapeAtlas& atlas, int x, int y) {
  // Pixels are four bytes each, row after row, with alpha as the fourth; y is widened to size_t
  // before it is multiplied.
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
      // A quarter of the way down, a row crosses the disc's edge twice, left and right.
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
  // Index of the red byte of a pixel two thirds across the eye at half its height; its alpha lies
  // three bytes further on.
  const size_t pupil = (static_cast<size_t>(eye.y + eye.h / 2) * atlas.Width() + eye.x + eye.w * 2 / 3) * 4;
  EXPECT_LT(atlas.Pixels()[pupil], 64);
  EXPECT_EQ(atlas.Pixels()[pupil + 3], 255);
}

}  // namespace
}  // namespace engine
