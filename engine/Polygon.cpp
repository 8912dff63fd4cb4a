#include "engine/Polygon.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Twice the signed area of the triangle abc: positive for a left turn.
float Orientation(Vec2 a, Vec2 b, Vec2 c) { return Cross(b - a, c - a); }

bool OnSegment(Vec2 a, Vec2 b, Vec2 p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

int Sign(float v) { return (v > 0.0f) - (v < 0.0f); }

bool InsideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // Counter-clockwise abc; points on an edge count as inside, so an ear
  // never hides a corner that touches it.
  return Orientation(a, b, p) >= 0.0f && Orientation(b, c, p) >= 0.0f && Orientation(c, a, p) >= 0.0f;
}

}  // namespace

float SignedArea(std::span<const Vec2> polygon) {
  double twice = 0.0;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Vec2 a = polygon[i];
    const Vec2 b = polygon[(i + 1) % polygon.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return static_cast<float>(twice * 0.5);
}

bool IsConvex(std::span<const Vec2> polygon) {
  const size_t n = polygon.size();
  if (n < 3) return false;
  int turn = 0;
  for (size_t i = 0; i < n; ++i) {
    const int s = Sign(Orientation(polygon[i], polygon[(i + 1) % n], polygon[(i + 2) % n]));
    if (s == 0) continue;
    if (turn != 0 && s != turn) return false;
    turn = s;
  }
  // All turns one way can still wind round twice (a star); a simple outline
  // cannot.
  return turn != 0 && IsSimplePolygon(polygon);
}

bool SegmentsIntersect(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
  const int o1 = Sign(Orientation(a, b, c));
  const int o2 = Sign(Orientation(a, b, d));
  const int o3 = Sign(Orientation(c, d, a));
  const int o4 = Sign(Orientation(c, d, b));
  if (o1 != o2 && o3 != o4) return true;
  if (o1 == 0 && OnSegment(a, b, c)) return true;
  if (o2 == 0 && OnSegment(a, b, d)) return true;
  if (o3 == 0 && OnSegment(c, d, a)) return true;
  if (o4 == 0 && OnSegment(c, d, b)) return true;
  return false;
}

bool IsSimplePolygon(std::span<const Vec2> polygon, float minEdgeLength) {
  const size_t n = polygon.size();
  if (n < 3) return false;
  for (size_t i = 0; i < n; ++i) {
    if (Distance(polygon[i], polygon[(i + 1) % n]) < minEdgeLength) return false;
  }
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = polygon[i];
    const Vec2 b = polygon[(i + 1) % n];
    for (size_t j = i + 1; j < n; ++j) {
      const bool neighbours = j == i + 1 || (i == 0 && j == n - 1);
      const Vec2 c = polygon[j];
      const Vec2 d = polygon[(j + 1) % n];
      if (neighbours) {
        // Neighbours share one corner; they must not fold back onto each
        // other.
        const Vec2 shared = j == i + 1 ? b : a;
        const Vec2 far1 = j == i + 1 ? a : b;
        const Vec2 far2 = j == i + 1 ? d : c;
        if (Orientation(far1, shared, far2) == 0.0f && Dot(far1 - shared, far2 - shared) > 0.0f) return false;
        continue;
      }
      if (SegmentsIntersect(a, b, c, d)) return false;
    }
  }
  return true;
}

bool PointInPolygon(Vec2 point, std::span<const Vec2> polygon) {
  bool inside = false;
  const size_t n = polygon.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2 a = polygon[i];
    const Vec2 b = polygon[j];
    if ((a.y > point.y) != (b.y > point.y)) {
      const float x = a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y);
      if (point.x < x) inside = !inside;
    }
  }
  return inside;
}

float DistanceToSegment(Vec2 point, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float lengthSquared = ab.LengthSquared();
  float t = lengthSquared > 0.0f ? Dot(point - a, ab) / lengthSquared : 0.0f;
  t = std::clamp(t, 0.0f, 1.0f);
  return Distance(point, a + ab * t);
}

float DistanceToOutline(Vec2 point, std::span<const Vec2> polygon) {
  float best = INFINITY;
  for (size_t i = 0; i < polygon.size(); ++i) {
    best = std::min(best, DistanceToSegment(point, polygon[i], polygon[(i + 1) % polygon.size()]));
  }
  return best;
}

std::vector<std::array<int, 3>> TriangulatePolygon(std::span<const Vec2> polygon) {
  std::vector<std::array<int, 3>> triangles;
  if (!IsSimplePolygon(polygon)) return triangles;
  // Ear clipping on a counter-clockwise copy of the corner order.
  std::vector<int> ring(polygon.size());
  for (size_t i = 0; i < ring.size(); ++i) ring[i] = static_cast<int>(i);
  if (SignedArea(polygon) < 0.0f) std::reverse(ring.begin(), ring.end());
  triangles.reserve(ring.size() - 2);
  size_t misses = 0;
  size_t i = 0;
  while (ring.size() > 3) {
    const size_t n = ring.size();
    const int ia = ring[(i + n - 1) % n];
    const int ib = ring[i % n];
    const int ic = ring[(i + 1) % n];
    const Vec2 a = polygon[static_cast<size_t>(ia)];
    const Vec2 b = polygon[static_cast<size_t>(ib)];
    const Vec2 c = polygon[static_cast<size_t>(ic)];
    bool ear = Orientation(a, b, c) > 0.0f;
    for (size_t k = 0; ear && k < n; ++k) {
      const int other = ring[k];
      if (other == ia || other == ib || other == ic) continue;
      const Vec2 p = polygon[static_cast<size_t>(other)];
      if (p == a || p == b || p == c) continue;
      if (InsideTriangle(p, a, b, c)) ear = false;
    }
    if (ear) {
      triangles.push_back({ia, ib, ic});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % n));
      misses = 0;
      continue;
    }
    i = (i + 1) % n;
    if (++misses <= n) continue;
    // No ear in a whole round: only straight runs are left somewhere (a
    // corner on a straight edge adds no area), so drop one such corner.
    bool dropped = false;
    for (size_t k = 0; k < n && !dropped; ++k) {
      const Vec2 p0 = polygon[static_cast<size_t>(ring[(k + n - 1) % n])];
      const Vec2 p1 = polygon[static_cast<size_t>(ring[k])];
      const Vec2 p2 = polygon[static_cast<size_t>(ring[(k + 1) % n])];
      if (Orientation(p0, p1, p2) == 0.0f) {
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(k));
        dropped = true;
      }
    }
    if (!dropped) return {};
    misses = 0;
    i = 0;
  }
  if (Orientation(polygon[static_cast<size_t>(ring[0])], polygon[static_cast<size_t>(ring[1])],
                  polygon[static_cast<size_t>(ring[2])]) > 0.0f) {
    triangles.push_back({ring[0], ring[1], ring[2]});
  }
  return triangles;
}

std::vector<std::vector<int>> ConvexPieces(std::span<const Vec2> polygon, size_t maxCorners) {
  std::vector<std::vector<int>> pieces;
  for (const std::array<int, 3>& t : TriangulatePolygon(polygon)) pieces.push_back({t[0], t[1], t[2]});
  if (maxCorners < 4) return pieces;
  auto convex = [&](const std::vector<int>& piece) {
    const size_t n = piece.size();
    for (size_t i = 0; i < n; ++i) {
      const Vec2 a = polygon[static_cast<size_t>(piece[i])];
      const Vec2 b = polygon[static_cast<size_t>(piece[(i + 1) % n])];
      const Vec2 c = polygon[static_cast<size_t>(piece[(i + 2) % n])];
      if (Orientation(a, b, c) < 0.0f) return false;
    }
    return true;
  };
  // Merges two pieces along a diagonal they share whenever the union stays
  // convex and small enough, until no such pair is left (Hertel and
  // Mehlhorn: at most four times the fewest pieces possible).
  bool merged = true;
  while (merged) {
    merged = false;
    for (size_t p = 0; p < pieces.size() && !merged; ++p) {
      for (size_t q = p + 1; q < pieces.size() && !merged; ++q) {
        const std::vector<int>& a = pieces[p];
        const std::vector<int>& b = pieces[q];
        if (a.size() + b.size() - 2 > maxCorners) continue;
        // A shared diagonal runs u -> v in a and v -> u in b.
        for (size_t i = 0; i < a.size() && !merged; ++i) {
          const int u = a[i];
          const int v = a[(i + 1) % a.size()];
          for (size_t j = 0; j < b.size(); ++j) {
            if (b[j] != v || b[(j + 1) % b.size()] != u) continue;
            std::vector<int> joined;
            for (size_t k = 0; k < a.size(); ++k) joined.push_back(a[(i + 1 + k) % a.size()]);  // v ... u
            for (size_t k = 2; k < b.size(); ++k) joined.push_back(b[(j + k) % b.size()]);      // after u in b, before v
            if (convex(joined)) {
              pieces[p] = std::move(joined);
              pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(q));
              merged = true;
            }
            break;
          }
        }
      }
    }
  }
  return pieces;
}

}  // namespace engine
