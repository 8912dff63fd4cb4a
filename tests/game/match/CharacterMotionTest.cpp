/*
 * Checks the movement rules of a character on bare data, without a match or a full player object.
 * The switch decision runs on a plain struct of flags. Falling, mirroring and running act on a
 * small component that carries just the movement fields, one fixed step at a time, so positions
 * can be worked out by hand. The ground probes, the text popups and the bot waits get a world or a
 * random source of their own, which keeps the tests independent of each other.
 */
#include "game/match/CharacterMotion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Entity.h"
#include "engine/physics/Collider.h"
#include "engine/render/TextLabel.h"
#include "game/content/Content.h"
#include "game/content/Layers.h"

namespace game {
namespace {

using engine::Vec2;

constexpr float kStepSeconds = 0.02f;

// The fields a switch decision reads, without a character around them.
struct SwitchState {
  // The defaults describe a character that may switch, so a case names only the fields that should
  // change the answer.
  bool isDead = false;
  bool canMove = true;
  bool isFree = true;
  bool isGrounded = true;
  bool wasGrounded = true;
  float gravityMoveSpeed = 0.0f;
};

TEST(CharacterMotion, AllowsASwitchOnlyToAFreeLivingCharacterThatTouchedGroundAndFallsSlowly) {
  struct Case {
    const char* what;
    SwitchState state;
    bool allowed;
  };
  // In the air, having touched ground since the last switch is what counts; standing on the ground
  // is enough without it. The fall speed limit is exclusive: 3.99 still passes, while
  // kMaxSwitchFallSpeed itself is refused.
  const Case cases[] = {
      {"standing on the ground", {}, true},
      {"in the air after touching ground", {.isGrounded = false, .gravityMoveSpeed = 3.99f}, true},
      {"on the ground again after a switch", {.wasGrounded = false}, true},
      {"in the air since its last switch", {.isGrounded = false, .wasGrounded = false}, false},
      {"falling at the limit", {.isGrounded = false, .gravityMoveSpeed = kMaxSwitchFallSpeed}, false},
      {"caught", {.isFree = false}, false},
      {"held still", {.canMove = false}, false},
      {"caught for good", {.isDead = true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(GravitySwitchAllowed(c.state), c.allowed) << c.what;
}

// A character's movement fields on an entity of its own, nothing else.
class Faller : public engine::Component {
 public:
  // Starts in the air, so a fall step accelerates it unless a test grounds it first.
  bool isGrounded = false;
  bool wasGrounded = false;
  bool gravitySwitched = false;
  float gravity = 25.0f;          // units per second squared
  float gravityMoveSpeed = 0.0f;  // units per second
  float currentSpeed = 5.0f;      // units per second
  float maxSpeed = 15.0f;         // units per second
};

struct FallFixture {
  FallFixture() {
    runtime.log().SetEchoToStderr(false);
    faller = &runtime.CreateEntity("faller").AddComponent<Faller>();
  }
  Vec2 Position() const { return faller->transform().Position().xy(); }

  // The entity behind faller is created in this runtime, so the pointer is good only while the
  // fixture exists.
  engine::Runtime runtime;
  Faller* faller = nullptr;
};

TEST(CharacterMotion, FallsFasterEachStepInTheAirAndTheOtherWayOnceMirrored) {
  FallFixture f;
  FallStep(*f.faller, kStepSeconds);
  FallStep(*f.faller, kStepSeconds);
  EXPECT_FLOAT_EQ(f.faller->gravityMoveSpeed, 2.0f * 25.0f * kStepSeconds);
  // Speed grows before the position moves. The first step reaches 0.5 and falls 0.01, the second
  // reaches 1.0 and falls 0.02, which makes 0.03 in total. Moving first would give only 0.01.
  const float fallen = 25.0f * kStepSeconds * kStepSeconds * 3.0f;  // 1 + 2 speed steps
  EXPECT_NEAR(f.Position().y, -fallen, 1e-6f);
  EXPECT_NEAR(f.Position().x, 0.0f, 1e-6f);

  // Mirroring is a toggle: it flips the sign of the vertical scale together with the flag, and the
  // next fall step follows the new direction. A second call restores both.
  MirrorGravity(*f.faller);
  EXPECT_TRUE(f.faller->gravitySwitched);
  EXPECT_FLOAT_EQ(f.faller->transform().localScale.y, -1.0f);
  const float before = f.Position().y;
  FallStep(*f.faller, kStepSeconds);
  EXPECT_GT(f.Position().y, before) << "a mirrored character falls towards its up side";

  MirrorGravity(*f.faller);
  EXPECT_FALSE(f.faller->gravitySwitched);
  EXPECT_FLOAT_EQ(f.faller->transform().localScale.y, 1.0f);
}

TEST(CharacterMotion, StopsFallingOnTheGroundAndRunsNoFasterThanItsTopSpeed) {
  FallFixture f;
  // A leftover speed of 3 would move the character 0.06 in one step. Grounded, it must lose that
  // speed without moving at all, and the step also records the ground contact in wasGrounded.
  f.faller->gravityMoveSpeed = 3.0f;
  f.faller->isGrounded = true;
  FallStep(*f.faller, kStepSeconds);
  EXPECT_EQ(f.faller->gravityMoveSpeed, 0.0f);
  EXPECT_TRUE(f.faller->wasGrounded);
  EXPECT_EQ(f.Position(), (Vec2{0.0f, 0.0f}));

  // The top speed of 15 caps the step at 0.3 units; an uncapped 40 would cover 0.8.
  f.faller->currentSpeed = 40.0f;
  RunStep(*f.faller, kStepSeconds);
  EXPECT_NEAR(f.Position().x, 15.0f * kStepSeconds, 1e-6f);
  // A quarter turn points the right axis up, so 5 units per second now add 0.1 to y. The x from
  // the first run stays and is not checked again.
  f.faller->transform().SetRotationDegrees(90.0f);
  f.faller->currentSpeed = 5.0f;
  RunStep(*f.faller, kStepSeconds);
  EXPECT_NEAR(f.Position().y, 5.0f * kStepSeconds, 1e-5f) << "runs along its own right axis";
}

TEST(CharacterMotion, SeesTheGroundSpanOnlyWhenBothProbesHit) {
  engine::Runtime rt;
  rt.log().SetEchoToStderr(false);
  content::SetUpLayers(rt);
  {
    engine::Runtime::CreationBatch batch(rt);
    engine::Entity& floor = rt.CreateEntity("floor");
    floor.SetLayer(kArenaLayer);
    floor.transform().localPosition = {0.0f, -1.0f, 0.0f};
    floor.AddComponent<engine::BoxCollider>().size = {4.0f, 1.0f};  // top at y -0.5, x from -2 to 2
  }
  rt.Step(kStepSeconds);

  struct Case {
    const char* what;
    Vec2 position;
    bool seen;
  };
  // The probes sit 0.5 behind and ahead of the position and reach 1.5 down. At x -2.3 they stand
  // at -2.8 and -1.8, so only the front one is over the floor. At height 2 the floor top lies 2.5
  // below, out of reach.
  const Case cases[] = {
      {"over the middle", {0.0f, 0.0f}, true},
      {"rear probe past the left edge", {-2.3f, 0.0f}, false},
      {"front probe past the right edge", {2.3f, 0.0f}, false},
      {"too high for the probes", {0.0f, 2.0f}, false},
  };
  for (const Case& c : cases) {
    const auto span = GroundSpan(rt.physics(), c.position, {1.0f, 0.0f}, {0.0f, -1.0f}, 0.5f, 1.5f, kGroundMask);
    ASSERT_EQ(span.has_value(), c.seen) << c.what;
    if (!span) continue;
    // The span runs from the rear hit to the front hit: one unit along the running direction, and
    // level because the floor is flat.
    EXPECT_NEAR(span->x, 1.0f, 1e-4f) << c.what;
    EXPECT_NEAR(span->y, 0.0f, 1e-4f) << c.what;
  }
}

// Adding 360 before taking the remainder maps an angle such as -90 to 270, so the checks don't
// depend on which of the two equal forms is returned.
TEST(CharacterMotion, FeetFaceTheCentreFromEverySide) {
  // Upright above the centre, upside down below it, feet inwards at the sides.
  const auto turn = [](Vec2 at) { return std::fmod(RotationTowardsCenterDegrees(at, {0.0f, 0.0f}) + 360.0f, 360.0f); };
  EXPECT_NEAR(turn({0.0f, 5.0f}), 0.0f, 1e-4f);
  EXPECT_NEAR(turn({0.0f, -5.0f}), 180.0f, 1e-4f);
  EXPECT_NEAR(turn({5.0f, 0.0f}), 270.0f, 1e-4f);
  EXPECT_NEAR(turn({-5.0f, 0.0f}), 90.0f, 1e-4f);
}

TEST(CharacterMotion, PutsUpACharactersTextInItsTemplatesFirstLabelAndNothingWithoutOne) {
  engine::Runtime rt;
  rt.log().SetEchoToStderr(false);
  // The label sits on a child, not on the root, so the text gets there only if the search goes
  // below the root.
  rt.RegisterTemplate("Popup", [](engine::Runtime& r) -> engine::Entity& {
    engine::Entity& root = r.CreateEntity("popup");
    engine::Entity& child = r.CreateEntity("text");
    child.SetParent(&root, false);
    child.AddComponent<engine::TextLabel>();
    return root;
  });
  rt.RegisterTemplate("Bare", [](engine::Runtime& r) -> engine::Entity& { return r.CreateEntity("bare"); });

  const engine::Color red{1.0f, 0.0f, 0.0f, 1.0f};
  ShowCharacterText(rt, "Popup", {2.0f, 3.0f, 0.0f}, 45.0f, red, "+3");
  ShowCharacterText(rt, "Bare", {0.0f, 0.0f, 0.0f}, 0.0f, red, "P1");
  ShowCharacterText(rt, "NoSuchTemplate", {0.0f, 0.0f, 0.0f}, 0.0f, red, "P2");
  rt.Step(kStepSeconds);

  const std::vector<engine::TextLabel*> labels = rt.FindAll<engine::TextLabel>();
  // Three calls leave one label: the second template has none to write to, and the third name is
  // not registered, which must be harmless.
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0]->text, "+3");
  EXPECT_EQ(labels[0]->color, red);
  const engine::Entity* popup = rt.FindByName("popup");
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->transform().Position().xy(), (Vec2{2.0f, 3.0f}));
  EXPECT_NEAR(popup->transform().RotationDegrees(), 45.0f, 1e-4f);
  // A template without a label is still instantiated; only its text is dropped.
  EXPECT_NE(rt.FindByName("bare"), nullptr);
}

TEST(CharacterMotion, DrawsABotsFirstWaitLongerThanItsLaterOnes) {
  engine::Random random;
  random.Seed(7);
  // The two ranges overlap between 3 and 6, so a single first wait may be shorter than a later
  // one. That is why each draw is checked against its own bounds and never against the other.
  for (int i = 0; i < 200; ++i) {
    const float first = FirstBotSwitchWaitSeconds(random);
    EXPECT_GE(first, 3.0f);
    EXPECT_LE(first, 8.0f);
    const float next = NextBotSwitchWaitSeconds(random);
    EXPECT_GE(next, 1.0f);
    EXPECT_LE(next, 6.0f);
  }
}

}  // namespace
}  // namespace game
