/*
 * Feeds timestamped states by hand to a smoother on a bare entity and checks what it writes,
 * buffers and shows. No room or server takes part: Read plays the receiving side, and ShowAt is
 * given the server time and the frame length, so the expected positions follow from the numbers in
 * each test. The runtime's log is captured because a state that arrives out of order is reported
 * there.
 */
#include "game/online/NetworkPositionInterpolation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Runtime.h"
#include "services/net/NetworkView.h"

namespace game {
namespace {

struct Smoothed {
  Smoothed() {
    runtime.log().SetEchoToStderr(false);
    runtime.log().StartCapture();
    engine::Runtime::CreationBatch batch(runtime);
    engine::Entity& e = runtime.CreateEntity("Smoothed");
    view = &e.AddComponent<net::NetworkView>();
    smoother = &e.AddComponent<NetworkPositionInterpolation>();
  }
  // A state as the controlling device wrote it at a moment of the room's clock.
  net::RpcRefusal Read(double at, engine::Vec3 position, float degrees = 0.0f) {
    const engine::Quat q = engine::Quat::FromZDegrees(degrees);
    const std::vector<net::Value> values = {net::Vec3{position.x, position.y, position.z},
                                            net::Quat{q.x, q.y, q.z, q.w}, std::int32_t{123}};
    // The smoother takes its values off this span by reference, so an accepted state must leave it
    // empty. Leftover values would mean that reading and writing disagree about the layout.
    std::span<const net::Value> rest = values;
    const net::RpcRefusal refusal = smoother->OnReadState(rest, at);
    if (!refusal) {
      EXPECT_TRUE(rest.empty());
    }
    return refusal;
  }
  engine::Vec3 Position() { return smoother->transform().localPosition; }

  engine::Runtime runtime;
  net::NetworkView* view = nullptr;
  NetworkPositionInterpolation* smoother = nullptr;
};

TEST(NetworkPositionInterpolation, TheStreamCarriesPositionRotationAndATick) {
  Smoothed s;
  s.smoother->transform().localPosition = {1.0f, 2.0f, 0.0f};
  s.smoother->transform().localRotationDegrees = 45.0f;
  std::vector<net::Value> values;
  s.smoother->OnWriteState(values);
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(std::get<net::Vec3>(values[0]), (net::Vec3{1.0f, 2.0f, 0.0f}));
  const net::Quat q = std::get<net::Quat>(values[1]);
  EXPECT_NEAR((engine::Quat{q.x, q.y, q.z, q.w}.ZDegrees()), 45.0f, 1e-3f);
  EXPECT_TRUE(std::holds_alternative<std::int32_t>(values[2]));
  // It observes its own view.
  ASSERT_EQ(s.view->observed.size(), 1u);
  EXPECT_EQ(s.view->observed[0].get(), s.smoother);
}

TEST(NetworkPositionInterpolation, TheBufferKeepsTheNewestTwentyAndReportsStatesOutOfOrder) {
  Smoothed s;
  // Times run from 0.0 to 2.4 with the newest at index 0. The five oldest fall out, so index 19
  // holds 2.4 - 19 x 0.1 = 0.5.
  for (int i = 0; i < 25; ++i) ASSERT_EQ(s.Read(i * 0.1, {static_cast<float>(i), 0.0f, 0.0f}), net::kAccepted);
  EXPECT_EQ(s.smoother->m_TimestampCount, 20);
  EXPECT_DOUBLE_EQ(s.smoother->m_BufferedState[0].timestamp, 2.4);
  EXPECT_DOUBLE_EQ(s.smoother->m_BufferedState[19].timestamp, 0.5);
  EXPECT_EQ(s.runtime.log().CountCaptured("State inconsistent"), 0u);
  // The late state is reported but still goes in at the front, which is why index 0 reads 1.0 at
  // the end of the test.
  s.Read(1.0, {});  // older than the one before it
  EXPECT_EQ(s.runtime.log().CountCaptured("State inconsistent"), 1u);

  // States that do not fit are refused and leave the buffer alone.
  std::vector<net::Value> wrong = {net::Vec3{}, 1.0f, std::int32_t{0}};
  std::span<const net::Value> rest = wrong;
  EXPECT_NE(s.smoother->OnReadState(rest, 9.0), net::kAccepted);
  // The types are right this time; it is the size of the coordinate that gets the state refused.
  EXPECT_NE(s.Read(9.0, {1.0e9f, 0.0f, 0.0f}), net::kAccepted);
  EXPECT_DOUBLE_EQ(s.smoother->m_BufferedState[0].timestamp, 1.0);
}

TEST(NetworkPositionInterpolation, ItShowsTheEntityADelayInThePastBetweenTwoStates) {
  struct Case {
    double serverTime;
    float expectedX;
  };
  // States at 1.0 (x 0) and 1.2 (x 10), shown 0.15 s late.
  const Case cases[] = {{1.25, 5.0f}, {1.15, 0.0f}, {1.34, 9.5f}, {1.0, 0.0f}};
  // Taking 0.15 off the server time gives the moment shown: 1.25 becomes 1.10, halfway, so x is 5;
  // 1.34 becomes 1.19, 95 % of the way, so x is 9.5. 1.0 becomes 0.85, before the oldest state,
  // which is then shown as it is.
  for (const Case& c : cases) {
    Smoothed s;
    s.Read(1.0, {0.0f, 0.0f, 0.0f}, 0.0f);
    s.Read(1.2, {10.0f, 0.0f, 0.0f}, 90.0f);
    s.smoother->ShowAt(c.serverTime, 0.02f);
    EXPECT_NEAR(s.Position().x, c.expectedX, 1e-3f) << c.serverTime;
  }
  Smoothed half;
  half.Read(1.0, {0.0f, 0.0f, 0.0f}, 0.0f);
  half.Read(1.2, {10.0f, 0.0f, 0.0f}, 90.0f);
  half.smoother->ShowAt(1.25, 0.02f);
  EXPECT_NEAR(half.smoother->transform().localRotationDegrees, 45.0f, 1e-2f);

  // Two states almost at once: the older one.
  Smoothed close;
  close.Read(1.0, {0.0f, 0.0f, 0.0f});
  close.Read(1.00005, {10.0f, 0.0f, 0.0f});
  // The moment shown is 1.00002, 40 % of the way between the two states. A plain blend would give
  // x = 4, so the expected 0 shows that so short a gap is not blended.
  close.smoother->ShowAt(1.15002, 0.02f);
  EXPECT_NEAR(close.Position().x, 0.0f, 1e-3f);
}

TEST(NetworkPositionInterpolation, PastTheNewestStateItEasesTowardsIt) {
  Smoothed s;
  s.Read(1.0, {10.0f, 0.0f, 0.0f}, 30.0f);
  s.smoother->ShowAt(5.0, 0.02f);  // 20 x 0.02 = 40 % of the way
  EXPECT_NEAR(s.Position().x, 4.0f, 1e-3f);
  // Only the position eases. At 40 % the rotation would be 12 degrees, but it is at 30 after the
  // first frame.
  EXPECT_NEAR(s.smoother->transform().localRotationDegrees, 30.0f, 1e-3f);
  // 20 x 0.1 = 2 has to be capped at 1; uncapped, the step from 4 would overshoot to 16.
  s.smoother->ShowAt(5.1, 0.1f);  // a long frame goes the whole way
  EXPECT_NEAR(s.Position().x, 10.0f, 1e-3f);
}

}  // namespace
}  // namespace game
