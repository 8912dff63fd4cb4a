#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/Math.h"

namespace engine {

// Plane geometry of closed polygons given as their corner points in order
// (the last corner joins the first). Arena files are checked with these, and
// a renderer fills concave shapes with TriangulatePolygon.

// Positive when the corners run counter-clockwise, negative when clockwise.
float SignedArea(std::span<const Vec2> polygon);

// Every turn goes the same way (straight runs allowed), at least 3 corners.
bool IsConvex(std::span<const Vec2> polygon);

// At least 3 corners, no edge shorter than minEdgeLength, no two edges that
// touch or cross other than neighbours at their shared corner.
bool IsSimplePolygon(std::span<const Vec2> polygon, float minEdgeLength = 1e-3f);

// Even-odd rule; a point exactly on an edge may fall either way.
bool PointInPolygon(Vec2 point, std::span<const Vec2> polygon);

// Whether the closed segments ab and cd share a point.
bool SegmentsIntersect(Vec2 a, Vec2 b, Vec2 c, Vec2 d);

float DistanceToSegment(Vec2 point, Vec2 a, Vec2 b);
// Distance from the point to the nearest edge of the polygon.
float DistanceToOutline(Vec2 point, std::span<const Vec2> polygon);

// Splits a simple polygon of either winding into corner-index triangles,
// each counter-clockwise. Empty when the polygon is not simple.
std::vector<std::array<int, 3>> TriangulatePolygon(std::span<const Vec2> polygon);

// Splits a simple polygon of either winding into convex pieces of at most
// maxCorners corners each (3 or more), as corner-index lists running
// counter-clockwise. Every edge of the polygon belongs to exactly one piece;
// the pieces meet only along diagonals. Empty when the polygon is not simple.
std::vector<std::vector<int>> ConvexPieces(std::span<const Vec2> polygon, size_t maxCorners);

}  // namespace engine
