/*
 * Sends running characters into pickups and checks what the taker gains, how the pickup shrinks
 * and grows back, and which settings hide it. PickupScene wraps a match fixture and replaces the
 * effect and sound templates with bare entities that it counts or keeps. Settings, lives and
 * pickups are set up before the first frame, and Runner then runs that frame before lining its
 * character up. Most timings are measured from the frame in which the taking is first seen.
 */
#include "game/match/SpeedBonus.h"

#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "game/match/PlayerScoreText.h"
#include "tests/game/MatchFixture.h"

namespace game {
namespace {

using engine::Vec2;
using BonusType = SpeedBonus::BonusType;

// Characters run at 5 units per second; a pickup this far ahead is reached
// within a few steps.
constexpr float kAhead = 1.0f;

// The templates registered here capture this and update the counters, so a scene must not be
// copied or moved once built.
struct PickupScene {
  explicit PickupScene(MatchFixture::Options options = {}) : f(options) {
    f.runtime.RegisterTemplate("ready", [this](engine::Runtime& rt) -> engine::Entity& {
      ++readyEffects;
      return rt.CreateEntity("ready");
    });
    f.runtime.RegisterTemplate("taken", [this](engine::Runtime& rt) -> engine::Entity& {
      ++takenEffects;
      return rt.CreateEntity("taken");
    });
    f.runtime.RegisterTemplate("sound", [this](engine::Runtime& rt) -> engine::Entity& {
      engine::Entity& sound = rt.CreateEntity("sound");
      sounds.push_back(sound);
      return sound;
    });
  }

  // Configured inside one batch, so kind, flags and template names are all set before it closes.
  // The scale of 0.8 differs from 1 on purpose for the checks: regrowth has to return to the
  // pickup's own size, not to unit size.
  SpeedBonus& Pickup(Vec2 at, BonusType kind, bool optional = false) {
    engine::Runtime::CreationBatch batch(f.runtime);
    engine::Entity& e = f.runtime.CreateEntity("pickup");
    e.SetLayer(kPickupLayer);
    e.transform().localPosition = engine::Vec3{at};
    e.transform().localScale = {0.8f, 0.8f, 1.0f};
    auto& trigger = e.AddComponent<engine::CircleCollider>();
    trigger.isTrigger = true;
    trigger.radius = 0.5f;
    auto& bonus = e.AddComponent<SpeedBonus>();
    bonus.myBonusType = kind;
    bonus.isOptionalSpeedBonus = optional;
    bonus.bonusReadyParticles = "ready";
    bonus.collectBonusParticles = "taken";
    bonus.collectSoundTemplate = "sound";
    return bonus;
  }

  // A character running straight along +x from `at`, started.
  PlayerMovement& Runner(int seat, Vec2 at) {
    // Dropped at a parking place and given a frame to start before it is moved to the line. That
    // frame also advances everything else in the scene, which matters when a second runner is
    // added.
    PlayerMovement& c = f.Drop(seat, MatchFixture::Parking(seat));
    f.Frames(1);
    MatchFixture::LineUp(c, at);
    return c;
  }

  MatchFixture f;
  int readyEffects = 0;
  int takenEffects = 0;
  std::vector<engine::Ref<engine::Entity>> sounds;  // each taking's sound, where it played
};

// Follows one crystal through a full cycle: taken at 0 s, half grown at 1.5 s, ready at 3 s, with
// the taker's boost ending at 5 s.
TEST(SpeedBonus, ATakenCrystalBoostsItsTakerShrinksAwayAndGrowsBackReadyOnce) {
  PickupScene s;
  SpeedBonus& crystal = s.Pickup({-10.0f + kAhead, 6.0f}, BonusType::Speed);
  PlayerMovement& runner = s.Runner(0, {-10.0f, 6.0f});
  // A speed above the normal 5 is the sign that the crystal was taken; the clock for the later
  // checks starts here.
  ASSERT_TRUE(s.f.FramesUntil([&] { return runner.currentSpeed > 5.0f; }, 0.5f));
  const double takenAt = s.f.Now();
  EXPECT_EQ(runner.currentSpeed, 10.0f);
  EXPECT_EQ(s.takenEffects, 1);
  ASSERT_EQ(s.sounds.size(), 1u);
  ASSERT_TRUE(s.sounds[0]);
  EXPECT_EQ(s.sounds[0]->transform().Position(), crystal.transform().Position()) << "the sound comes from the pickup";
  EXPECT_LT(crystal.bonusReadyT, 0.05f) << "gone at once";
  EXPECT_LT(crystal.transform().localScale.x, 0.05f);
  EXPECT_EQ(crystal.initialSize, (engine::Vec3{0.8f, 0.8f, 1.0f}));

  s.f.Seconds(1.5f);
  EXPECT_NEAR(crystal.bonusReadyT, 0.5f, 0.02f);
  // Size follows bonusReadyT: 0.5 of the original 0.8 is 0.4.
  EXPECT_NEAR(crystal.transform().localScale.x, 0.4f, 0.02f) << "half grown after half the regrowth time";
  EXPECT_EQ(s.readyEffects, 0);
  ASSERT_TRUE(s.f.FramesUntil([&] { return crystal.bonusReadyT >= 1.0f; }, 2.0f));
  EXPECT_NEAR(s.f.Now() - takenAt, 3.0, 0.05);
  EXPECT_EQ(crystal.transform().localScale, (engine::Vec3{0.8f, 0.8f, 1.0f})) << "full size again";
  // An extra second at full size, so an effect repeated on every ready frame would push the count
  // past one.
  s.f.Seconds(1.0f);
  EXPECT_EQ(s.readyEffects, 1) << "the ready effect once per regrowth";

  // About 4 seconds have passed since the taking, so the boost should end roughly one second into
  // this wait.
  ASSERT_TRUE(s.f.FramesUntil([&] { return runner.currentSpeed == 5.0f; }, 2.5f));
  EXPECT_NEAR(s.f.Now() - takenAt, 5.0, 0.05) << "the boost lasts its 5 seconds";
}

TEST(SpeedBonus, APickupStillGrowingBackGivesNothing) {
  PickupScene s;
  SpeedBonus& shield = s.Pickup({-10.0f + kAhead, 6.0f}, BonusType::Shield);
  PlayerMovement& first = s.Runner(0, {-10.0f, 6.0f});
  ASSERT_TRUE(s.f.FramesUntil([&] { return first.isShielded; }, 0.5f));
  // One of the three seconds of regrowth. The second runner's 0.6 s pass still ends at about 1.6
  // s, before the shield is ready.
  s.f.Seconds(1.0f);
  ASSERT_LT(shield.bonusReadyT, 1.0f);
  PlayerMovement& second = s.Runner(1, {-10.0f, 6.0f});
  s.f.Seconds(0.6f);
  // The bound is x = -8, one unit past the pickup at -9. In 0.6 s the runner covers about 3 units
  // and reaches roughly -7, so it did cross the trigger.
  EXPECT_GT(second.transform().Position().x, -10.0f + kAhead + 1.0f) << "it ran through the pickup";
  EXPECT_FALSE(second.isShielded);
  EXPECT_EQ(s.takenEffects, 1);
  EXPECT_EQ(s.sounds.size(), 1u) << "a pickup not ready is silent";
}

TEST(SpeedBonus, TwoCharactersReachingItInTheSameStepOnlyTheFirstTakesIt) {
  PickupScene s;
  // Placed at y = 6.35, midway between the runners at 6.0 and 6.7, so both are equally far from
  // it.
  s.Pickup({-10.0f + kAhead, 6.35f}, BonusType::Speed);
  PlayerMovement& low = s.Runner(0, {-10.0f, 6.0f});
  PlayerMovement& high = s.Runner(1, {-10.0f, 6.7f});
  // Starting the second runner used up a frame in which the first had already moved ahead.
  low.transform().SetPosition({-10.0f, 6.0f, 0.0f});  // side by side again after the second start
  s.f.Seconds(0.5f);
  // The sum accepts either character as the taker but fails if both or neither were boosted.
  EXPECT_EQ((low.currentSpeed > 5.0f ? 1 : 0) + (high.currentSpeed > 5.0f ? 1 : 0), 1);
  EXPECT_EQ(s.takenEffects, 1);
  EXPECT_EQ(s.sounds.size(), 1u);
}

TEST(SpeedBonus, ShieldsCrystalsAndLivesShowOnlyWhereTheSettingsAllowThem) {
  // One settings combination and whether the pickup should remain active under it. The optional
  // flag matters for crystals: a plain one stays even when allCrystals is off.
  struct Case {
    const char* name;
    BonusType kind;
    bool optional;
    bool allowShields;
    bool allCrystals;
    PlayModeSelection mode;
    bool shown;
  };
  const Case cases[] = {
      {"shield, shields on", BonusType::Shield, false, true, true, PlayModeSelection::Countdown, true},
      {"shield, shields off", BonusType::Shield, false, false, true, PlayModeSelection::Countdown, false},
      {"optional crystal, crystals on", BonusType::Speed, true, true, true, PlayModeSelection::Countdown, true},
      {"optional crystal, crystals off", BonusType::Speed, true, true, false, PlayModeSelection::Countdown, false},
      {"plain crystal, crystals off", BonusType::Speed, false, false, false, PlayModeSelection::Countdown, true},
      {"life in countdown", BonusType::Life, false, true, true, PlayModeSelection::Countdown, false},
      {"life in lives mode", BonusType::Life, false, true, true, PlayModeSelection::Lives, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, because a pickup hidden in one case must not affect the next.
    PickupScene s;
    s.f.settings->allowShields = c.allowShields;
    s.f.settings->allCrystals = c.allCrystals;
    s.f.settings->selectedPlayMode = c.mode;
    SpeedBonus& bonus = s.Pickup({0.0f, 6.0f}, c.kind, c.optional);
    s.f.Frames(1);
    EXPECT_EQ(bonus.entity().ActiveSelf(), c.shown);
    // Turning a setting back on later does not bring a hidden pickup back.
    s.f.settings->allowShields = true;
    // The mode is left as it was, so a life in countdown has no reason to appear either.
    s.f.settings->allCrystals = true;
    s.f.Frames(1);
    EXPECT_EQ(bonus.entity().ActiveSelf(), c.shown);
  }
}

TEST(SpeedBonus, ALifeGoesToItsTakersSeatInLivesMode) {
  MatchFixture::Options options;
  options.mode = PlayModeSelection::Lives;
  options.matchController = true;
  PickupScene s(options);
  // Gives four seats two lives each, so a life taken by seat 2 must turn its 2 into a 3 and leave
  // the others alone.
  s.f.PrepareSeats(4, 2);
  s.Pickup({-10.0f + kAhead, 6.0f}, BonusType::Life);
  PlayerMovement& runner = s.Runner(2, {-10.0f, 6.0f});
  ASSERT_TRUE(s.f.FramesUntil([&] { return s.f.match->livesLeft[2] == 3; }, 0.5f));
  EXPECT_EQ(s.f.match->livesLeft, (std::vector<int>{2, 2, 3, 2}));
  EXPECT_EQ(runner.currentSpeed, 5.0f) << "a life is no boost";
}

// A second shield extends the first without stacking in full: taken at 2 s, it protects until 2 +
// 5 = 7 s, not until 10 s.
TEST(SpeedBonus, ShieldsTakenTwoSecondsApartProtectForSevenSeconds) {
  PickupScene s;
  // 10 units apart: two seconds at the running speed.
  s.Pickup({-13.0f + kAhead, 6.0f}, BonusType::Shield);
  s.Pickup({-3.0f + kAhead, 6.0f}, BonusType::Shield);
  PlayerMovement& runner = s.Runner(0, {-13.0f, 6.0f});
  ASSERT_TRUE(s.f.FramesUntil([&] { return runner.isShielded; }, 0.5f));
  const double first = s.f.Now();
  // The first shield alone does not lift shieldTime above 5, so passing that value marks the
  // second taking.
  ASSERT_TRUE(s.f.FramesUntil([&] { return runner.shieldTime > 5.0f; }, 2.5f));
  EXPECT_NEAR(s.f.Now() - first, 2.0, 0.05);
  // The value is the sum 5 + 5, not the seconds remaining: protection ends about 5 seconds after
  // this point, and shieldTime then drops to 0.
  EXPECT_EQ(runner.shieldTime, 10.0f);
  ASSERT_TRUE(s.f.FramesUntil([&] { return !runner.isShielded; }, 6.0f));
  EXPECT_NEAR(s.f.Now() - first, 7.0, 0.05);
  EXPECT_EQ(runner.shieldTime, 0.0f);
}

}  // namespace
}  // namespace game
