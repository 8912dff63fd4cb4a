/*
 * Checks the polygon functions on a concave cross and a concave U, which wind in opposite
 * directions, and on small shapes with known faults. The first tests cover classification, signed
 * area and distances. The last one cuts both shapes into triangles and convex pieces and confirms
 * the result by adding up areas and counting who owns each outline edge.
 */
#include "engine/Polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace engine {
namespace {

using Points = std::vector<Vec2>;

// A plus sign, counter-clockwise: concave at its four inner corners.
const Points kCross = {{1, -1}, {3, -1}, {3, 1}, {1, 1}, {1, 3}, {-1, 3}, {-1, 1}, {-3, 1},
                       {-3, -1}, {-1, -1}, {-1, -3}, {1, -3}};
// A U, clockwise.
const Points kU = {{0, 0}, {0, 3}, {1, 3}, {1, 1}, {2, 1}, {2, 3}, {3, 3}, {3, 0}};

// The cutting functions return corner indices, so these are turned back into points, in order, to
// keep the sign of the area.
float AreaOf(const Points& polygon, const std::vector<int>& corners) {
  Points piece;
  for (int i : corners) piece.push_back(polygon[static_cast<size_t>(i)]);
  return SignedArea(piece);
}

TEST(Polygon, TellsSimpleConvexAndWindingApart) {
  struct Case {
    const char* name;
    Points points;
    bool simple;
    bool convex;
    float area;
  };
  const Case cases[] = {
      {"square, counter-clockwise", {{0, 0}, {2, 0}, {2, 2}, {0, 2}}, true, true, 4.0f},
      {"square, clockwise", {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, true, true, -4.0f},
      {"cross", kCross, true, false, 20.0f},
      {"bow tie: two edges cross", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, false, false, 0.0f},
      {"a corner given twice", {{0, 0}, {2, 0}, {2, 0}, {2, 2}}, false, false, 2.0f},
      {"an edge folding back on its neighbour", {{0, 0}, {2, 0}, {1, 0}, {1, 2}}, false, false, 1.0f},
      {"a corner touching another edge", {{0, 0}, {4, 0}, {4, 4}, {2, 0}, {0, 4}}, false, false, 8.0f},
      {"two corners", {{0, 0}, {1, 1}}, false, false, 0.0f},
  };
  // The sign of the area gives the winding: the 2 by 2 square is 4 one way and -4 the other. The
  // cross has a 2 by 2 centre and four 2 by 2 arms, hence 20. The bow tie's halves wind opposite
  // ways and cancel to 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsSimplePolygon(c.points), c.simple);
    EXPECT_EQ(IsConvex(c.points), c.convex);
    EXPECT_NEAR(SignedArea(c.points), c.area, 1e-5f);
  }
}

TEST(Polygon, PointsInsideAndDistancesToTheOutline) {
  EXPECT_TRUE(PointInPolygon({0, 0}, kCross));
  EXPECT_TRUE(PointInPolygon({2.5f, 0}, kCross));
  EXPECT_FALSE(PointInPolygon({2, 2}, kCross)) << "between two arms";
  EXPECT_FALSE(PointInPolygon({1.5f, 2}, kU)) << "in the notch of the U";
  EXPECT_TRUE(PointInPolygon({0.5f, 2}, kU));
  EXPECT_NEAR(DistanceToOutline({0, 0}, kCross), std::sqrt(2.0f), 1e-6f) << "to the inner corners";
  EXPECT_NEAR(DistanceToOutline({2, 2}, kCross), 1.0f, 1e-6f);
  // The foot of the perpendicular would be at x 5, beyond the end at 3, so the distance is that
  // from (3, 0): 2 across and 1 up.
  EXPECT_NEAR(DistanceToSegment({5, 1}, {0, 0}, {3, 0}), std::sqrt(5.0f), 1e-6f) << "past the end: to the end point";
  EXPECT_TRUE(SegmentsIntersect({0, 0}, {2, 0}, {1, 0}, {1, 5})) << "touching counts";
  // Both lie on one line but leave a gap from 2 to 3.
  EXPECT_FALSE(SegmentsIntersect({0, 0}, {2, 0}, {3, 0}, {5, 0}));
}

TEST(Polygon, TrianglesAndConvexPiecesCoverTheShapeExactly) {
  for (const Points* shape : {&kCross, &kU}) {
    const float area = std::abs(SignedArea(*shape));
    const auto triangles = TriangulatePolygon(*shape);
    // A simple polygon of n corners gives n - 2 triangles: 10 for the cross, 6 for the U.
    ASSERT_EQ(triangles.size(), shape->size() - 2);
    float sum = 0.0f;
    for (const auto& t : triangles) {
      const float a = AreaOf(*shape, {t[0], t[1], t[2]});
      // Holds for the clockwise U too, so the output winding does not follow the input.
      EXPECT_GT(a, 0.0f) << "counter-clockwise, never flat";
      sum += a;
    }
    EXPECT_NEAR(sum, area, 1e-4f);

    // A limit of 3 leaves room for triangles only; 4 and 8 let neighbours be merged.
    for (size_t maxCorners : {3u, 4u, 8u}) {
      const auto pieces = ConvexPieces(*shape, maxCorners);
      float covered = 0.0f;
      // Entry e counts the pieces that contain the outline edge from corner e to the next,
      // wrapping round at the last corner.
      std::vector<int> edgeOwners(shape->size(), 0);
      for (const auto& piece : pieces) {
        Points corners;
        for (int i : piece) corners.push_back((*shape)[static_cast<size_t>(i)]);
        EXPECT_LE(piece.size(), maxCorners);
        EXPECT_TRUE(IsConvex(corners));
        EXPECT_GT(SignedArea(corners), 0.0f);
        covered += SignedArea(corners);
        // Every outline edge belongs to exactly one piece, so the surface a
        // character runs on has no seam in the middle of an edge.
        for (size_t k = 0; k < piece.size(); ++k) {
          const int a = piece[k];
          const int b = piece[(k + 1) % piece.size()];
          for (size_t e = 0; e < shape->size(); ++e) {
            const int from = static_cast<int>(e);
            const int to = static_cast<int>((e + 1) % shape->size());
            // Both directions count, because pieces run counter-clockwise while the U's outline
            // runs clockwise. Inner cuts match no outline edge and are not counted.
            if ((a == from && b == to) || (a == to && b == from)) ++edgeOwners[e];
          }
        }
      }
      EXPECT_NEAR(covered, area, 1e-4f);
      for (int owners : edgeOwners) EXPECT_EQ(owners, 1);
    }
    EXPECT_LE(ConvexPieces(*shape, 8).size(), 5u) << "pieces are merged, not left as triangles";
  }
  EXPECT_TRUE(TriangulatePolygon(Points{{0, 0}, {2, 2}, {2, 0}, {0, 2}}).empty()) << "not simple";
}

}  // namespace
}  // namespace engine
