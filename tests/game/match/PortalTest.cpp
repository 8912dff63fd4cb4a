/*
 * Runs a character through portals and checks where it comes out, how long it must wait before the
 * next jump, and what happens when the partner is gone. AddPortal builds a trigger with no
 * partner; each test links the entities before the first frame. The character's canBeTeleported
 * flag is the signal the tests wait on: it drops at the jump and returns after the cool-down.
 */
#include "game/match/Portal.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/physics/Collider.h"
#include "tests/game/MatchFixture.h"

namespace game {
namespace {

using engine::Vec2;

// The portal's sounds, kept to see where each played.
struct SoundLog {
  // The template captures this, so the log must stay at the same address for as long as the
  // runtime may spawn the sound.
  explicit SoundLog(engine::Runtime& rt) {
    rt.RegisterTemplate("whoosh", [this](engine::Runtime& r) -> engine::Entity& {
      engine::Entity& e = r.CreateEntity("whoosh");
      played.push_back(e);
      return e;
    });
  }
  // Positions are read when asked for, since the template creates the sound before it has been
  // placed. A sound that no longer exists reads as (-99, -99), which matches no portal.
  std::vector<Vec2> At() const {
    std::vector<Vec2> out;
    for (const engine::Ref<engine::Entity>& e : played) out.push_back(e ? e->transform().Position().xy() : Vec2{-99.0f, -99.0f});
    return out;
  }
  std::vector<engine::Ref<engine::Entity>> played;
};

Portal& AddPortal(MatchFixture& f, Vec2 at) {
  engine::Runtime::CreationBatch batch(f.runtime);
  engine::Entity& e = f.runtime.CreateEntity("portal");
  e.SetLayer(kPickupLayer);
  e.transform().localPosition = engine::Vec3{at};
  auto& trigger = e.AddComponent<engine::CircleCollider>();
  trigger.isTrigger = true;
  trigger.radius = 0.6f;
  auto& portal = e.AddComponent<Portal>();
  portal.teleportSoundTemplate = "whoosh";
  return portal;
}

TEST(Portal, SendsACharacterToItsPartnerWhichDoesNotSendItStraightBack) {
  MatchFixture f;
  SoundLog sounds(f.runtime);
  Portal& a = AddPortal(f, {-9.0f, 6.0f});
  Portal& b = AddPortal(f, {4.0f, -6.0f});
  // Each portal knows only its own target, so a two-way pair needs both links.
  a.otherPortal = b.entity();
  b.otherPortal = a.entity();
  PlayerMovement& runner = f.Drop(0, MatchFixture::Parking(0));
  f.Frames(1);
  // One unit left of the first portal, running right, so it enters the trigger well within the
  // half second allowed.
  MatchFixture::LineUp(runner, {-10.0f, 6.0f});
  ASSERT_TRUE(f.FramesUntil([&] { return !runner.canBeTeleported; }, 0.5f));
  const double sentAt = f.Now();
  EXPECT_EQ(runner.transform().Position().xy(), (Vec2{4.0f, -6.0f})) << "at the partner's position";

  // It arrives inside the partner and runs out of it within the cool-down.
  int backAtA = 0;
  // The condition also counts frames spent at negative x. The portals sit at x = -9 and x = 4, so
  // a jump back would be counted. At 5 units per second the character covers about 2.5 units
  // during the cool-down, well clear of the 0.6 radius.
  f.FramesUntil([&] {
    backAtA += runner.transform().Position().x < 0.0f ? 1 : 0;
    return runner.canBeTeleported;
  }, 1.0f);
  EXPECT_EQ(backAtA, 0) << "not sent back";
  EXPECT_EQ(sounds.At(), (std::vector<Vec2>{{4.0f, -6.0f}})) << "one sound, where it came out; none while it cools down";
  EXPECT_NEAR(f.Now() - sentAt, 0.5, 0.03) << "ready again after half a second";

  // Into the partner again, after the cool-down: back to the first one.
  MatchFixture::LineUp(runner, {3.0f, -6.0f});
  ASSERT_TRUE(f.FramesUntil([&] { return !runner.canBeTeleported; }, 0.5f));
  EXPECT_EQ(runner.transform().Position().xy(), (Vec2{-9.0f, 6.0f}));
  EXPECT_EQ(sounds.played.size(), 2u);
}

TEST(Portal, APortalWhosePartnerIsGoneDoesNothing) {
  MatchFixture f;
  SoundLog sounds(f.runtime);
  Portal& a = AddPortal(f, {-9.0f, 6.0f});
  Portal& b = AddPortal(f, {4.0f, -6.0f});
  a.otherPortal = b.entity();
  // Destroyed before the first frame, so the remaining portal holds a link to a dead entity from
  // the start.
  f.runtime.Destroy(b.entity());
  PlayerMovement& runner = f.Drop(0, MatchFixture::Parking(0));
  f.Frames(1);
  MatchFixture::LineUp(runner, {-10.0f, 6.0f});
  f.Seconds(0.5f);
  EXPECT_TRUE(runner.canBeTeleported);
  // Half a second at 5 units per second from x = -10 gives -7.5, beyond the portal at -9.
  EXPECT_NEAR(runner.transform().Position().x, -7.5f, 0.05f) << "it just ran through";
  EXPECT_TRUE(sounds.played.empty());
}

}  // namespace
}  // namespace game
