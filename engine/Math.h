#pragma once

#include <cmath>

namespace engine {

// Degrees per radian, the factor the game's design uses for angles.
inline constexpr float kRadToDeg = 57.29578f;
inline constexpr float kDegToRad = 1.0f / kRadToDeg;

struct Vec2 {
  float x = 0.0f;
  float y = 0.0f;

  constexpr Vec2() = default;
  constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }
  constexpr bool operator==(const Vec2&) const = default;

  float Length() const { return std::sqrt(x * x + y * y); }
  constexpr float LengthSquared() const { return x * x + y * y; }
  Vec2 Normalized() const {
    const float len = Length();
    return len > 1e-9f ? Vec2{x / len, y / len} : Vec2{};
  }
};

inline constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
inline constexpr Vec2 operator*(float s, Vec2 v) { return v * s; }

// Rotates v counter-clockwise by the given angle in degrees.
inline Vec2 Rotate(Vec2 v, float degrees) {
  const float r = degrees * kDegToRad;
  const float c = std::cos(r);
  const float s = std::sin(r);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Angle of v in degrees, from the two-argument arc tangent.
inline float AngleDegrees(Vec2 v) { return std::atan2(v.y, v.x) * kRadToDeg; }

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vec3() = default;
  constexpr Vec3(float xValue, float yValue, float zValue = 0.0f) : x(xValue), y(yValue), z(zValue) {}
  constexpr Vec3(Vec2 v, float zValue = 0.0f) : x(v.x), y(v.y), z(zValue) {}

  constexpr Vec2 xy() const { return {x, y}; }
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3& operator+=(Vec3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr bool operator==(const Vec3&) const = default;

  float Length() const { return std::sqrt(x * x + y * y + z * z); }
};

inline float Distance(Vec3 a, Vec3 b) { return (a - b).Length(); }
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Moves `current` straight towards `target` by at most maxDistance, never
// past it.
inline Vec3 MoveTowards(Vec3 current, Vec3 target, float maxDistance) {
  const Vec3 gap = target - current;
  const float length = gap.Length();
  if (length <= maxDistance || length < 1e-9f) return target;
  return current + gap * (maxDistance / length);
}

// The triangle wave that rises from 0 to `length` as x goes from 0 to
// `length`, falls back to 0 by 2 x `length`, and repeats (negative x too).
// 0 for a length of 0 or less.
inline float PingPong(float x, float length) {
  if (!(length > 0.0f)) return 0.0f;
  const float period = 2.0f * length;
  const float wrapped = std::fmod(std::fmod(x, period) + period, period);
  return length - std::abs(wrapped - length);
}

// a + (b - a) * t with t clamped to 0..1.
inline float LerpClamped(float a, float b, float t) {
  const float u = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return a + (b - a) * u;
}
// Where v lies between a and b, clamped to 0..1; 0 when a equals b.
inline float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.0f;
  const float t = (v - a) / (b - a);
  return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// Rotation as a quaternion; the game rotates about z only, the network carries
// all four components.
struct Quat {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 1.0f;

  static Quat FromZDegrees(float degrees) {
    const float half = degrees * kDegToRad * 0.5f;
    return {0.0f, 0.0f, std::sin(half), std::cos(half)};
  }
  // The rotation about z, in degrees in (-180, 180].
  float ZDegrees() const { return 2.0f * std::atan2(z, w) * kRadToDeg; }
  constexpr bool operator==(const Quat&) const = default;
};

// Colour channels from 0 to 1.
struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;
  constexpr bool operator==(const Color&) const = default;

  static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
};

}  // namespace engine
