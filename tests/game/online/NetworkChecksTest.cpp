/*
 * Tests the checks that values from the network pass before the game uses them. The sense is easy
 * to misread: a check yields something true when the value must be refused, and false when it
 * fits.
 */
#include "game/online/NetworkChecks.h"

#include <gtest/gtest.h>

#include <limits>

namespace game::netcheck {
namespace {

TEST(NetworkChecks, ValuesFromTheNetworkMustFitBeforeTheGameUsesThem) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(Seat(0));
  EXPECT_FALSE(Seat(9));
  EXPECT_TRUE(Seat(-1));
  EXPECT_TRUE(Seat(10));
  EXPECT_FALSE(Table(std::vector<int>(10, 0)));
  EXPECT_TRUE(Table(std::vector<int>(9, 0)));
  // An empty table is refused like any other wrong size.
  EXPECT_TRUE(Table({}));
  EXPECT_FALSE(Position({100.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(Position({nan, 0.0f, 0.0f}));
  EXPECT_TRUE(Position({0.0f, inf, 0.0f}));
  EXPECT_TRUE(Position({0.0f, 0.0f, 2.0e4f}));
  EXPECT_FALSE(Rotation(engine::Quat::FromZDegrees(123.0f)));
  // Four zeros have no length and describe no rotation.
  EXPECT_TRUE(Rotation({0.0f, 0.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(Rotation({nan, 0.0f, 0.0f, 1.0f}));
  // A negative scale fits, because flipped characters use one.
  EXPECT_FALSE(Scale({1.0f, -1.0f, 1.0f}));
  EXPECT_TRUE(Scale({1.0f, 1.0e6f, 1.0f}));
  EXPECT_FALSE(Speed(0.0f));
  // Zero and 15 fit, while negative, huge and NaN speeds are refused.
  EXPECT_FALSE(Speed(15.0f));
  EXPECT_TRUE(Speed(-0.5f));
  EXPECT_TRUE(Speed(nan));
  EXPECT_TRUE(Speed(1.0e5f));
}

}  // namespace
}  // namespace game::netcheck
