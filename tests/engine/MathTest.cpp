/*
 * Checks PingPong and MoveTowards against values worked out by hand.
 */
#include "engine/Math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(Math, PingPongRisesFallsAndRepeatsBothWays) {
  struct Case {
    float x;
    float length;
    float expected;
  };
  // One cycle is twice the length: with length 30, x 40 gives 60 - 40 = 20, and -50 wraps to 10.
  // Length zero gives 0.
  const Case cases[] = {
      {0.0f, 30.0f, 0.0f},   {10.0f, 30.0f, 10.0f}, {30.0f, 30.0f, 30.0f}, {40.0f, 30.0f, 20.0f},
      {60.0f, 30.0f, 0.0f},  {75.0f, 30.0f, 15.0f}, {-10.0f, 30.0f, 10.0f}, {-50.0f, 30.0f, 10.0f},
      {0.25f, 1.0f, 0.25f},  {1.75f, 1.0f, 0.25f},  {5.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(PingPong(c.x, c.length), c.expected, 1e-4f) << "x " << c.x << ", length " << c.length;
  }
}

TEST(Math, MoveTowardsStopsOnTheTarget) {
  // The target is 5 away, so a step of 1 covers 3/5 and 4/5.
  EXPECT_EQ(MoveTowards({0, 0, 0}, {3, 4, 0}, 1.0f), (Vec3{0.6f, 0.8f, 0.0f}));
  EXPECT_EQ(MoveTowards({0, 0, 0}, {3, 4, 0}, 10.0f), (Vec3{3, 4, 0})) << "never past it";
  EXPECT_EQ(MoveTowards({1, 1, 1}, {1, 1, 1}, 1.0f), (Vec3{1, 1, 1}));
}

}  // namespace
}  // namespace engine
