/*
 * Feeds a rate limiter times by hand, at 20 a second with a burst of 12 or 2, to pin down what it
 * lets through.
 */
#include "engine/remote/RateLimit.h"

#include <gtest/gtest.h>

namespace engine::remote {
namespace {

TEST(RateLimit, LetsABurstThroughThenTheSteadyRate) {
  RateLimit limit(20.0, 12.0);
  int passed = 0;
  for (int i = 0; i < 50; ++i) passed += limit.Take(10.0) ? 1 : 0;
  EXPECT_EQ(passed, 12) << "a burst at one instant";
  EXPECT_FALSE(limit.Take(10.02));
  // After 0.02 s only 0.4 of a message is refilled, after 0.06 s it is 1.2. The refused call
  // between must not throw the 0.4 away, or 0.8 would be left here.
  EXPECT_TRUE(limit.Take(10.06)) << "one more every 50 ms";
}

TEST(RateLimit, AFloodGetsNoMoreThanTheRateOverTime) {
  RateLimit limit(20.0, 12.0);
  int passed = 0;
  // 10,000 messages a second for ten seconds.
  for (int i = 0; i < 100000; ++i) passed += limit.Take(i * 1e-4) ? 1 : 0;
  // The burst of 12, ten seconds at 20, and one for rounding: 213.
  EXPECT_LE(passed, 12 + 20 * 10 + 1);
  EXPECT_GE(passed, 20 * 10);
}

TEST(RateLimit, ATapperWellUnderTheRateLosesNothing) {
  RateLimit limit(20.0, 12.0);
  for (int i = 0; i < 300; ++i) EXPECT_TRUE(limit.Take(i / 12.0)) << i;  // twelve taps a second
}

TEST(RateLimit, AClockThatStandsStillOrGoesBackAddsNothing) {
  RateLimit limit(20.0, 2.0);
  EXPECT_TRUE(limit.Take(5.0));
  EXPECT_TRUE(limit.Take(5.0));
  EXPECT_FALSE(limit.Take(4.0));
  // If the step back to 4.0 had moved the limiter's clock, this call would see a second gone by
  // and pass.
  EXPECT_FALSE(limit.Take(5.0));
}

}  // namespace
}  // namespace engine::remote
