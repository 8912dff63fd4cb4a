#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextLabel.h"
#include "game/content/Layers.h"
#include "tests/game/MatchFixture.h"

namespace game {
namespace {

using engine::Vec2;

constexpr float kStepSeconds = 0.02f;
constexpr float kTemplateGravity = 25.0f;  // units per second squared

// A solid level part of the arena's layer.
engine::Entity& AddSolid(MatchFixture& f, Vec2 center, Vec2 size, float angleDegrees = 0.0f) {
  engine::Runtime::CreationBatch batch(f.runtime);
  engine::Entity& e = f.runtime.CreateEntity("obstacle");
  e.tag = "Arena";
  e.SetLayer(kArenaLayer);
  e.transform().localPosition = engine::Vec3{center};
  auto& box = e.AddComponent<engine::BoxCollider>();
  box.size = size;
  box.angleDegrees = angleDegrees;
  return e;
}

Vec2 PositionOf(const PlayerMovement& c) { return c.transform().Position().xy(); }

// The signed difference of two angles, in (-180, 180].
float AngleBetween(float aDegrees, float bDegrees) {
  float d = std::fmod(aDegrees - bDegrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

float CentreFacingRotation(Vec2 at) { return 90.0f + engine::AngleDegrees(Vec2{0.0f, 0.0f} - at); }

// Sums the turn of the position about the arena centre, clockwise negative.
struct SweepAboutCentre {
  explicit SweepAboutCentre(Vec2 start) : lastDegrees(engine::AngleDegrees(start)) {}
  void Add(Vec2 at) {
    const float now = engine::AngleDegrees(at);
    totalDegrees += AngleBetween(now, lastDegrees);
    lastDegrees = now;
  }
  float lastDegrees = 0.0f;
  float totalDegrees = 0.0f;
};

TEST(PlayerMovement, RunsRoundTheBlockAndTheWallsWithoutGettingStuck) {
  struct Case {
    const char* name;
    Vec2 start;
    bool switchOnceGrounded;
    float seconds;
    float minClockwiseDegrees;  // 90 is one corner of the arena or more
  };
  const Case cases[] = {
      // Falls onto the block and runs round all four of its corners.
      {"round the block", {0.0f, -4.0f}, false, 5.0f, 360.0f},
      // Switched on the block: lands on the right wall and runs down round
      // the arena's corner onto the floor.
      {"round the arena", {0.0f, 2.0f}, true, 8.0f, 100.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchFixture f;
    PlayerMovement& runner = f.Drop(0, c.start);
    if (c.switchOnceGrounded) {
      ASSERT_TRUE(f.FramesUntil([&] { return runner.isGrounded; }, 1.0f));
      runner.SwitchGravity();
      ASSERT_TRUE(runner.gravitySwitched);
    }
    SweepAboutCentre sweep(PositionOf(runner));
    int frames = 0;
    int fullStrides = 0;
    int lastGroundedFrame = -1;
    float shortestStride = 1.0f;
    for (; frames < static_cast<int>(c.seconds / kStepSeconds); ++frames) {
      const Vec2 before = PositionOf(runner);
      f.Frames(1);
      if (runner.isGrounded) lastGroundedFrame = frames;
      // The rotation after a step is the one the step ran with.
      const float stride = engine::Dot(PositionOf(runner) - before, runner.transform().Right());
      shortestStride = std::min(shortestStride, stride);
      if (std::abs(stride - 5.0f * kStepSeconds) < 1e-3f) ++fullStrides;
      sweep.Add(PositionOf(runner));
    }
    EXPECT_LE(sweep.totalDegrees, -c.minClockwiseDegrees) << "it runs clockwise about the centre";
    EXPECT_GE(fullStrides, frames * 9 / 10) << "a full 0.1-unit stride along the right axis nearly every step";
    EXPECT_GT(shortestStride, 0.05f) << "only a corner's push-back shortens a stride, and never by much";
    EXPECT_EQ(f.Count("trying to get unstuck"), 0u);
    const Vec2 end = PositionOf(runner);
    EXPECT_TRUE(std::abs(end.x) < 16.0f && std::abs(end.y) < 9.0f) << "still inside the arena";
    // Rounding a bevelled corner may leave the ground for a step or two.
    EXPECT_GE(lastGroundedFrame, frames - 5) << "running on a surface";
  }
}

TEST(PlayerMovement, FallsAwayFromItsSurfaceAfterASwitchAndLandsOnTheOpposite) {
  MatchFixture f;
  PlayerMovement& runner = f.Drop(0, {0.0f, 2.0f});
  ASSERT_TRUE(f.FramesUntil([&] { return runner.isGrounded; }, 1.0f));
  f.Frames(2);
  ASSERT_TRUE(runner.isGrounded) << "on top of the block";
  ASSERT_EQ(runner.gravityMoveSpeed, 0.0f);

  runner.SwitchGravity();
  EXPECT_TRUE(runner.gravitySwitched);
  EXPECT_EQ(runner.transform().localScale.y, -1.0f) << "mirrored: the feet are now on top";
  EXPECT_FALSE(runner.wasGrounded);

  int steps = 0;
  float lastDistance = PositionOf(runner).Length();
  while (true) {
    f.Frames(1);
    ++steps;
    if (runner.isGrounded) break;
    ASSERT_LT(steps, 100) << "it never landed";
    EXPECT_NEAR(runner.gravityMoveSpeed, kTemplateGravity * kStepSeconds * static_cast<float>(steps), 1e-3f)
        << "fall speed starts at 0 and grows by gravity per second; step " << steps;
    EXPECT_FALSE(runner.wasGrounded);
    EXPECT_GT(PositionOf(runner).Length(), lastDistance) << "it falls away from the centre";
    lastDistance = PositionOf(runner).Length();
  }
  EXPECT_EQ(runner.gravityMoveSpeed, 0.0f) << "landed";
  EXPECT_TRUE(runner.wasGrounded);
  const Vec2 landing = PositionOf(runner);
  EXPECT_TRUE(std::abs(landing.x) > 15.0f || std::abs(landing.y) > 8.0f)
      << "on an outer wall, at (" << landing.x << ", " << landing.y << ")";
  EXPECT_GT(steps, 10);
}

TEST(PlayerMovement, SwitchIsRefusedInTheAirAfterASwitchUntilItLands) {
  MatchFixture f;
  PlayerMovement& runner = f.Drop(0, {0.0f, 2.0f});
  ASSERT_TRUE(f.FramesUntil([&] { return runner.isGrounded; }, 1.0f));

  // Before the next physics step the last ground test still holds, so a
  // second press is taken too and the two cancel out.
  runner.SwitchGravity();
  runner.SwitchGravity();
  EXPECT_FALSE(runner.gravitySwitched);
  EXPECT_EQ(runner.transform().localScale.y, 1.0f);

  runner.SwitchGravity();
  f.Frames(1);
  ASSERT_FALSE(runner.isGrounded);
  runner.SwitchGravity();
  EXPECT_TRUE(runner.gravitySwitched) << "refused: airborne after a switch";
  EXPECT_EQ(runner.transform().localScale.y, -1.0f);

  ASSERT_TRUE(f.FramesUntil([&] { return runner.isGrounded; }, 2.0f));
  runner.SwitchGravity();
  EXPECT_FALSE(runner.gravitySwitched) << "taken again once it has touched ground";
}

TEST(PlayerMovement, SwitchRulesFollowTheFlagsAndTheFallSpeed) {
  struct Case {
    const char* name;
    bool isDead, canMove, isFree, isGrounded, wasGrounded;
    float fallSpeed;
    bool accepted;
  };
  const Case cases[] = {
      {"running on the ground", false, true, true, true, false, 0.0f, true},
      {"ran off an edge, falling slowly", false, true, true, false, true, 3.99f, true},
      {"ran off an edge, falling at 4", false, true, true, false, true, 4.0f, false},
      {"grounded but falling fast", false, true, true, true, true, 6.0f, false},
      {"airborne after a switch", false, true, true, false, false, 0.0f, false},
      {"dead", true, true, true, true, true, 0.0f, false},
      {"catching someone", false, false, true, true, true, 0.0f, false},
      {"being caught", false, false, false, true, true, 0.0f, false},
      {"not free but able to move", false, true, false, true, true, 0.0f, false},
  };
  MatchFixture f;
  PlayerMovement& c = f.Drop(0, {8.0f, 4.0f});
  f.Frames(1);
  for (const Case& k : cases) {
    c.gravitySwitched = false;
    c.transform().localScale.y = 1.0f;
    c.isDead = k.isDead;
    c.canMove = k.canMove;
    c.isFree = k.isFree;
    c.isGrounded = k.isGrounded;
    c.wasGrounded = k.wasGrounded;
    c.gravityMoveSpeed = k.fallSpeed;
    c.SwitchGravity();
    EXPECT_EQ(c.gravitySwitched, k.accepted) << k.name;
    EXPECT_EQ(c.transform().localScale.y, k.accepted ? -1.0f : 1.0f) << k.name;
    EXPECT_EQ(c.wasGrounded, k.accepted ? false : k.wasGrounded) << k.name;
  }
}

TEST(PlayerMovement, FacesTheCentreOnStartAndWhileItTurnsTowardsIt) {
  const Vec2 starts[] = {{10.0f, 0.0f}, {0.0f, 6.0f}, {-8.0f, -8.0f}, {12.0f, -5.0f}, {-3.0f, 7.5f}};
  for (bool turnsTowardsCentre : {true, false}) {
    for (Vec2 start : starts) {
      SCOPED_TRACE(testing::Message() << "(" << start.x << ", " << start.y << ")"
                                      << (turnsTowardsCentre ? " turning" : " not turning"));
      MatchFixture f;
      PlayerMovement& c = f.Drop(0, start);
      c.rotateTowardsGround = false;
      c.rotateTowardsCenter = turnsTowardsCentre;
      f.Frames(1);
      // Start-up faces the centre whatever the options; the first step ran
      // with the rotation taken from where it stood.
      EXPECT_NEAR(AngleBetween(c.transform().RotationDegrees(), CentreFacingRotation(start)), 0.0f, 0.01f);
      EXPECT_NEAR(engine::Dot(c.Down(), (Vec2{0.0f, 0.0f} - start).Normalized()), 1.0f, 1e-4f) << "feet to the centre";

      const Vec2 before = PositionOf(c);
      f.Frames(10);
      if (turnsTowardsCentre) {
        // The last step turned it from where it was one frame earlier.
        EXPECT_GT(engine::Dot(c.Down(), (Vec2{0.0f, 0.0f} - PositionOf(c)).Normalized()), 0.999f);
        EXPECT_GT(Distance(before, PositionOf(c)), 0.9f) << "it ran on meanwhile";
      } else {
        EXPECT_NEAR(AngleBetween(c.transform().RotationDegrees(), CentreFacingRotation(start)), 0.0f, 0.01f)
            << "without either option the rotation stays";
      }
      EXPECT_EQ(c.centerPoint, (Vec2{0.0f, 0.0f}));
    }
  }
}

TEST(PlayerMovement, GroundProbesAlignTheRightAxisWithTheSurfaceBelow) {
  struct Solid {
    Vec2 center;
    Vec2 size;
    float angleDegrees;
  };
  struct Case {
    const char* name;
    std::vector<Solid> extra;
    Vec2 at;
    float rotationDegrees;
    bool flipped;
    bool towardsCentreToo;
    std::optional<float> expected;  // empty: the rotation stays
  };
  const Solid kSlopeLow{{10.0f, -7.5f}, {6.0f, 0.5f}, 20.0f};
  const Solid kSlopeHigh{{10.0f, 6.8f}, {6.0f, 0.5f}, 20.0f};
  // A ledge standing on the floor whose edge runs between the two probes.
  const Solid kTallLedge{{8.5f, -8.325f}, {3.0f, 1.35f}, 0.0f};  // top at -7.65
  const Solid kLowLedge{{8.5f, -8.45f}, {3.0f, 1.1f}, 0.0f};     // top at -7.9
  const Case cases[] = {
      {"floor in reach", {}, {10.0f, -7.8f}, 10.0f, false, false, 0.0f},
      {"slope in reach", {kSlopeLow}, {10.0f, -6.5f}, 0.0f, false, false, 20.0f},
      {"hits 1.3 apart or more: wall and floor at a step",
       {kTallLedge},
       {10.0f, -7.55f},
       5.0f,
       false,
       false,
       std::nullopt},
      {"hits closer than 1.3 at a step",
       {kLowLedge},
       {10.0f, -7.55f},
       0.0f,
       false,
       false,
       engine::AngleDegrees({0.4f, -1.1f})},
      {"upright probes down onto the slope", {kSlopeHigh}, {10.0f, 7.8f}, 10.0f, false, false, 20.0f},
      {"flipped probes up to the ceiling", {kSlopeHigh}, {10.0f, 7.8f}, 10.0f, true, false, 0.0f},
      {"short probes miss: 5 units up", {}, {10.0f, 4.5f}, 10.0f, false, false, 0.0f},
      {"flipped, short probes miss: 5 units up", {}, {10.0f, 4.5f}, 10.0f, true, false, 0.0f},
      // The floor is 4.5 below; a fallback probing down would find it.
      {"flipped, nothing above within 5", {}, {10.0f, -4.5f}, 10.0f, true, false, std::nullopt},
      {"nothing within reach", {}, {10.0f, 0.0f}, 10.0f, false, false, std::nullopt},
      // The centre turns it to face up-left; its up axis then finds the floor.
      {"ground result replaces the centre's", {}, {10.0f, -7.8f}, 0.0f, false, true, 180.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchFixture f;
    for (const Solid& s : c.extra) AddSolid(f, s.center, s.size, s.angleDegrees);
    PlayerMovement& character = f.Drop(0, {-10.0f, 5.0f});
    f.Frames(1);
    character.rotateTowardsGround = true;
    character.rotateTowardsCenter = c.towardsCentreToo;
    character.transform().SetPosition(engine::Vec3{c.at});
    character.transform().SetRotationDegrees(c.rotationDegrees);
    character.transform().localScale.y = c.flipped ? -1.0f : 1.0f;
    character.CalculateRotation();
    const float expected = c.expected.value_or(c.rotationDegrees);
    EXPECT_NEAR(AngleBetween(character.transform().RotationDegrees(), expected), 0.0f, 0.5f)
        << "rotation " << character.transform().RotationDegrees() << ", expected " << expected;
  }
}

// A character hanging in the open arena that neither turns nor falls, so
// only its run and the stuck check move it.
PlayerMovement& Hover(MatchFixture& f, Vec2 at, float speed) {
  PlayerMovement& c = f.Drop(0, at);
  f.Frames(1);
  MatchFixture::Aim(c, at, 0.0f);
  c.rotateTowardsGround = false;
  c.gravity = 0.0f;
  c.gravityMoveSpeed = 0.0f;
  c.currentSpeed = speed;
  c.positionCheckT = 0.2f;
  return c;
}

// Frames (counted from the Hover) in which "trying to get unstuck" was logged.
std::vector<int> UnstuckFrames(MatchFixture& f, int frames, const std::function<void(int)>& perFrame = {}) {
  std::vector<int> logged;
  for (int frame = 1; frame <= frames; ++frame) {
    const size_t before = f.Count("trying to get unstuck");
    f.Frames(1);
    if (f.Count("trying to get unstuck") > before) logged.push_back(frame);
    if (perFrame) perFrame(frame);
  }
  return logged;
}

TEST(PlayerMovement, CountsAsStuckWhenSlowerThanTwoUnitsPerSecond) {
  struct Case {
    float speed;
    std::vector<int> loggedFrames;
  };
  const Case cases[] = {
      // First check 0.2 s after the start, then every 0.1 s; the nudge of
      // one check counts as movement at the next.
      {5.0f, {}},
      {2.5f, {}},
      {1.5f, {15, 25, 35}},  // 0.3 units by the first check, 0.15 by the next
      {0.0f, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    MatchFixture f;
    Hover(f, {8.0f, 4.0f}, c.speed);
    EXPECT_EQ(UnstuckFrames(f, 36), c.loggedFrames);
  }
}

TEST(PlayerMovement, UnstuckNudgesHalfAUnitUpPastAnObstacleAndDownOtherwise) {
  struct Case {
    const char* name;
    bool obstacleAhead;
    bool flipped;
  };
  const Case cases[] = {
      {"obstacle ahead", true, false}, {"open field", false, false}, {"flipped, obstacle ahead", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MatchFixture f;
    // The probe runs 0.2 units below the centre, 1.5 units ahead.
    if (c.obstacleAhead) AddSolid(f, {9.3f, 4.0f}, {0.2f, 2.0f});
    PlayerMovement& stuck = Hover(f, {8.0f, 4.0f}, 0.0f);
    stuck.transform().localScale.y = c.flipped ? -1.0f : 1.0f;
    const Vec2 before = PositionOf(stuck);
    stuck.UnstuckPlayer();
    const Vec2 nudge = PositionOf(stuck) - before;
    EXPECT_NEAR(nudge.x, 0.0f, 1e-5f);
    // Up and down are the unmirrored axes, so a flipped character is nudged
    // the same way.
    EXPECT_NEAR(nudge.y, c.obstacleAhead ? 0.5f : -0.5f, 1e-5f);
    EXPECT_EQ(f.Count("trying to get unstuck"), 1u);
  }
}

TEST(PlayerMovement, PinnedCharacterClimbsOverTheObstacleAndRunsOn) {
  MatchFixture f;
  // A wall 3 units high right in front of its body.
  AddSolid(f, {8.65f, 4.0f}, {0.5f, 3.0f});
  std::vector<float> heights;
  PlayerMovement& pinned = Hover(f, {8.0f, 4.0f}, 5.0f);
  const std::vector<int> logged = UnstuckFrames(f, 60, [&](int) { heights.push_back(PositionOf(pinned).y); });
  // Checks at 0.2 s and every 0.1 s after; each nudge lifts it half a unit
  // and counts as movement at the next check. After the fourth it is above
  // the wall (top at 5.5) and runs on.
  EXPECT_EQ(logged, (std::vector<int>{10, 20, 30, 40}));
  for (size_t i = 0; i < logged.size(); ++i) {
    EXPECT_NEAR(heights[static_cast<size_t>(logged[i] - 1)], 4.5f + 0.5f * static_cast<float>(i), 0.02f)
        << "nudge " << i;
  }
  EXPECT_GT(PositionOf(pinned).x, 9.5f) << "past the wall";
}

TEST(PlayerMovement, WedgedCharacterIsCheckedAndNudgedEveryTenthOfASecond) {
  MatchFixture f;
  AddSolid(f, {8.65f, 4.0f}, {0.5f, 3.0f});  // a wall in front
  AddSolid(f, {8.0f, 5.4f}, {3.0f, 2.0f});   // and a ceiling just above
  PlayerMovement& wedged = Hover(f, {8.0f, 4.0f}, 5.0f);
  float highest = 0.0f;
  float furthest = 0.0f;
  const std::vector<int> logged = UnstuckFrames(f, 51, [&](int) {
    highest = std::max(highest, PositionOf(wedged).y);
    furthest = std::max(furthest, PositionOf(wedged).x);
  });
  // The walls push back every nudge, so every check finds it barely moved.
  EXPECT_EQ(logged, (std::vector<int>{10, 15, 20, 25, 30, 35, 40, 45, 50}));
  EXPECT_LT(highest, 4.45f) << "no nudge sticks";
  EXPECT_LT(furthest, 8.15f) << "never more than a stride into the wall";
}

TEST(PlayerMovement, MaxSpeedCapsTheRun) {
  struct Case {
    float currentSpeed;
    float maxSpeed;
    float unitsPerSecond;
  };
  const Case cases[] = {{20.0f, 15.0f, 15.0f}, {5.0f, 15.0f, 5.0f}, {12.0f, 10.0f, 10.0f}, {15.0f, 15.0f, 15.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.currentSpeed << " capped at " << c.maxSpeed);
    MatchFixture f;
    PlayerMovement& runner = Hover(f, {-12.0f, 4.0f}, c.currentSpeed);
    runner.maxSpeed = c.maxSpeed;
    const Vec2 before = PositionOf(runner);
    f.Seconds(0.5f);
    EXPECT_NEAR(PositionOf(runner).x - before.x, c.unitsPerSecond * 0.5f, 1e-3f);
    EXPECT_EQ(runner.currentSpeed, c.currentSpeed) << "the cap does not change the speed itself";
  }
}

TEST(PlayerMovement, ShowsItsSeatLabelWhereItStartsInTheSeatColour) {
  struct Case {
    int seat;
    bool bot;
    const char* text;
    engine::Color color;
  };
  const Case cases[] = {
      {0, false, "P1", MatchFixture::SeatColor(0)},
      {3, false, "P4", MatchFixture::SeatColor(3)},
      {4, true, "P5", engine::Color::White()},
      {9, true, "P10", engine::Color::White()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MatchFixture f;  // four humans
    const Vec2 start{-8.0f, 6.0f};
    f.Drop(c.seat, start, c.bot);
    f.Frames(1);
    engine::Entity* label = f.runtime.FindByName(content::kSpawnTextTemplate);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->transform().Position().xy(), start);
    EXPECT_EQ(label->transform().Parent(), nullptr);
    const auto* text = label->GetComponentInChildren<engine::TextLabel>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, c.text);
    EXPECT_EQ(text->color, c.color);
  }
}

TEST(PlayerMovement, TeamGameGivesEachSeatItsTeamAndMarker) {
  for (bool teamGame : {false, true}) {
    SCOPED_TRACE(teamGame ? "team game" : "free for all");
    MatchFixture::Options options;
    options.teamGame = teamGame;
    MatchFixture f(options);
    std::vector<PlayerMovement*> characters;
    for (int seat = 0; seat < 4; ++seat) characters.push_back(&f.Drop(seat, {-12.0f + 4.0f * seat, 6.0f}));
    f.Frames(1);
    for (int seat = 0; seat < 4; ++seat) {
      const PlayerMovement& c = *characters[static_cast<size_t>(seat)];
      engine::Entity* marker = c.teamIndicatorParticles.get();
      ASSERT_NE(marker, nullptr);
      if (!teamGame) {
        EXPECT_EQ(c.teamID, 0) << seat;
        EXPECT_FALSE(marker->ActiveSelf()) << seat;
        continue;
      }
      EXPECT_EQ(c.teamID, seat & 1) << seat;
      EXPECT_TRUE(marker->ActiveInHierarchy()) << seat;
      EXPECT_EQ(marker->GetComponent<engine::ParticleSystem>()->startColor,
                MatchFixture::TeamColor(seat & 1).WithAlpha(0.15f))
          << seat;
    }
  }
}

}  // namespace
}  // namespace game
