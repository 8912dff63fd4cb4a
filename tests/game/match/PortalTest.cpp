#include "game/match/Portal.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "tests/game/MatchFixture.h"

namespace game {
namespace {

using engine::Vec2;

Portal& AddPortal(MatchFixture& f, Vec2 at) {
  engine::Runtime::CreationBatch batch(f.runtime);
  engine::Entity& e = f.runtime.CreateEntity("portal");
  e.SetLayer(kPickupLayer);
  e.transform().localPosition = engine::Vec3{at};
  auto& trigger = e.AddComponent<engine::CircleCollider>();
  trigger.isTrigger = true;
  trigger.radius = 0.6f;
  return e.AddComponent<Portal>();
}

TEST(Portal, SendsACharacterToItsPartnerWhichDoesNotSendItStraightBack) {
  MatchFixture f;
  Portal& a = AddPortal(f, {-9.0f, 6.0f});
  Portal& b = AddPortal(f, {4.0f, -6.0f});
  a.otherPortal = b.entity();
  b.otherPortal = a.entity();
  PlayerMovement& runner = f.Drop(0, MatchFixture::Parking(0));
  f.Frames(1);
  MatchFixture::LineUp(runner, {-10.0f, 6.0f});
  ASSERT_TRUE(f.FramesUntil([&] { return !runner.canBeTeleported; }, 0.5f));
  const double sentAt = f.Now();
  EXPECT_EQ(runner.transform().Position().xy(), (Vec2{4.0f, -6.0f})) << "at the partner's position";

  // It arrives inside the partner and runs out of it within the cool-down.
  int backAtA = 0;
  f.FramesUntil([&] {
    backAtA += runner.transform().Position().x < 0.0f ? 1 : 0;
    return runner.canBeTeleported;
  }, 1.0f);
  EXPECT_EQ(backAtA, 0) << "not sent back";
  EXPECT_NEAR(f.Now() - sentAt, 0.5, 0.03) << "ready again after half a second";

  // Into the partner again, after the cool-down: back to the first one.
  MatchFixture::LineUp(runner, {3.0f, -6.0f});
  ASSERT_TRUE(f.FramesUntil([&] { return !runner.canBeTeleported; }, 0.5f));
  EXPECT_EQ(runner.transform().Position().xy(), (Vec2{-9.0f, 6.0f}));
}

TEST(Portal, APortalWhosePartnerIsGoneDoesNothing) {
  MatchFixture f;
  Portal& a = AddPortal(f, {-9.0f, 6.0f});
  Portal& b = AddPortal(f, {4.0f, -6.0f});
  a.otherPortal = b.entity();
  f.runtime.Destroy(b.entity());
  PlayerMovement& runner = f.Drop(0, MatchFixture::Parking(0));
  f.Frames(1);
  MatchFixture::LineUp(runner, {-10.0f, 6.0f});
  f.Seconds(0.5f);
  EXPECT_TRUE(runner.canBeTeleported);
  EXPECT_NEAR(runner.transform().Position().x, -7.5f, 0.05f) << "it just ran through";
}

}  // namespace
}  // namespace game
