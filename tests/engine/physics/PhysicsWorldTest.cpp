/*
 * Builds small PhysicsWorld scenes on top of Box2D, steps them by hand and checks what the world
 * reports. Contacts come out as two lists of begins, one for pairs with a trigger and one for
 * solid pairs, and each Step replaces both, so a scene reads them before it steps again. Changes
 * made between steps, such as moving a body or switching a layer, show up as contacts in the next
 * Step, while overlap and ray queries see them at once. The later tests cover refused geometry,
 * ids that outlive their body or shape, body motion and queries against static shapes.
 */
#include "engine/physics/PhysicsWorld.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace engine::physics {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// Fifty steps make one second, which is how the step counts in the loops below turn into time.
constexpr float kStepSeconds = 0.02f;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr Vec2 kNoGravity{0.0f, 0.0f};

// Fields other than the user id and the layer keep the defaults of ShapeDef, so a test that
// depends on density or friction depends on those defaults.
ShapeDef Solid(uint64_t userId, int layer = 0) {
  ShapeDef def;
  def.userId = userId;
  def.layer = layer;
  return def;
}

ShapeDef Trigger(uint64_t userId, int layer = 0) {
  ShapeDef def = Solid(userId, layer);
  def.isTrigger = true;
  return def;
}

// A body as the game makes its characters: dynamic so that it meets
// everything, without gravity, never asleep, moved only with SetTransform.
BodyId AddCharacterBody(PhysicsWorld& world, Vec2 position) {
  const BodyId body = world.CreateBody(BodyType::Dynamic, position, 0.0f);
  world.SetGravityScale(body, 0.0f);
  world.SetSleepingAllowed(body, false);
  return body;
}

// The user ids of each begin as an ordered pair, sorted, so tests need not
// depend on which shape Box2D calls A.
std::vector<std::pair<uint64_t, uint64_t>> PairsOf(std::span<const ContactBegin> begins) {
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
  for (const ContactBegin& begin : begins) {
    // Smaller id first: a begin with A = 2 and B = 1 becomes the pair (1, 2), the same as one
    // reported the other way round.
    pairs.emplace_back(std::min(begin.userIdA, begin.userIdB), std::max(begin.userIdA, begin.userIdB));
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

TEST(PhysicsWorldContacts, TriggerPlacedWithSetTransformReportsItsBeginInTheNextStep) {
  PhysicsWorld world(kNoGravity);
  // The wall covers x from 4 to 6. The circle of radius 0.5 reaches 0.5 from the origin and 4.7
  // once its body is placed at 4.2, so the two placements are clearly apart and clearly
  // overlapping.
  const BodyId wall = world.CreateBody(BodyType::Static, {5.0f, 0.0f}, 0.0f);
  world.AddBox(wall, {}, {1.0f, 1.0f}, 0.0f, Solid(2));
  const BodyId character = AddCharacterBody(world, {0.0f, 0.0f});
  const ShapeId catchArea = world.AddCircle(character, {}, 0.5f, Trigger(1));
  // Stepping once while the shapes are apart proves that the later begin comes from the move and
  // not from the creation of the shapes.
  world.Step(kStepSeconds);
  EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());

  world.SetTransform(character, {4.2f, 0.0f}, 0.0f);
  world.Step(kStepSeconds);
  ASSERT_EQ(world.BeganTriggerContacts().size(), 1u);
  // The reference points into the list of this step, so it is used up before the next Step
  // replaces that list.
  const ContactBegin& begin = world.BeganTriggerContacts()[0];
  EXPECT_THAT(PairsOf(world.BeganTriggerContacts()), ElementsAre(Pair(1u, 2u)));
  // Which shape is A is up to Box2D, so the flags are compared with the user id on the same side:
  // the trigger flag must be set exactly where id 1 stands.
  EXPECT_EQ(begin.triggerA, begin.userIdA == 1u);
  EXPECT_EQ(begin.triggerB, begin.userIdB == 1u);
  EXPECT_EQ(world.ShapeUserId(begin.shapeA), begin.userIdA);
  EXPECT_EQ(world.ShapeUserId(begin.shapeB), begin.userIdB);
  EXPECT_TRUE(begin.shapeA == catchArea || begin.shapeB == catchArea);
  EXPECT_THAT(world.BeganSolidContacts(), IsEmpty());

  // Still touching: nothing new, and the list of the last step is gone.
  world.Step(kStepSeconds);
  EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());

  // The step taken while the body is away ends the contact. Moving out and back between two steps
  // would leave the pair touching at both evaluations, and no second begin would come.
  world.SetTransform(character, {0.0f, 0.0f}, 0.0f);
  world.Step(kStepSeconds);
  world.SetTransform(character, {4.2f, 0.0f}, 0.0f);
  world.Step(kStepSeconds);
  EXPECT_THAT(PairsOf(world.BeganTriggerContacts()), ElementsAre(Pair(1u, 2u)));

  // A step that is refused still clears what the last one reported.
  world.Step(-1.0f);
  EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());
  // A step length that is not a number must not reach the positions; the body stays where it was
  // placed.
  world.Step(kNaN);
  EXPECT_EQ(world.Position(character), Vec2(4.2f, 0.0f));
}

// Box2D evaluates contacts at the start of a step, before it moves anything:
// a body that a step carries into a shape reports the begin one step later.
TEST(PhysicsWorldContacts, BodyCarriedByItsVelocityReportsOneStepAfterItOverlaps) {
  PhysicsWorld world(kNoGravity);
  // The left face of the wall is at 2.1 - 0.5 = 1.6, so the circle of radius 0.5 touches it once
  // its centre passes 1.1. At 10 units a second the centre moves 0.2 a step: 1.0 after step 5 and
  // 1.2 after step 6. The threshold lies midway between two steps, which keeps rounding from
  // shifting the result.
  const BodyId wall = world.CreateBody(BodyType::Static, {2.1f, 0.0f}, 0.0f);
  world.AddBox(wall, {}, {0.5f, 2.0f}, 0.0f, Solid(2));
  const BodyId mover = AddCharacterBody(world, {0.0f, 0.0f});
  world.AddCircle(mover, {}, 0.5f, Trigger(1));
  world.SetLinearVelocity(mover, {10.0f, 0.0f});

  int firstOverlapStep = -1;
  int beginStep = -1;
  // The loop ends at the first begin; the limit of 12 leaves room beyond the expected step 7 and
  // stops the loop if no begin ever comes.
  for (int step = 1; step <= 12 && beginStep < 0; ++step) {
    world.Step(kStepSeconds);
    if (!world.BeganTriggerContacts().empty()) {
      beginStep = step;
    }
    // The query runs after the move and sees the new position in the same step, whereas the
    // contact list was made before the move. That difference is the one step the final check
    // measures.
    if (firstOverlapStep < 0 && world.OverlapCircle(world.Position(mover), 0.5f, LayerBit(0))) {
      firstOverlapStep = step;
    }
  }
  ASSERT_GT(firstOverlapStep, 0);
  EXPECT_EQ(beginStep, firstOverlapStep + 1);
}

// The mover always carries a trigger; the table varies the types of the two bodies and whether the
// other shape is a trigger too. A pair of static and kinematic bodies stays silent even when both
// shapes overlap.
TEST(PhysicsWorldContacts, TriggersMeetOnlyWhenOneOfTheBodiesIsDynamic) {
  struct Case {
    std::string name;
    BodyType moverType;
    BodyType otherType;
    bool otherIsTrigger;
    bool reported;
  };
  const std::vector<Case> cases = {
      {"kinematic trigger into kinematic solid", BodyType::Kinematic, BodyType::Kinematic, false, false},
      {"kinematic trigger into kinematic trigger", BodyType::Kinematic, BodyType::Kinematic, true, false},
      {"kinematic trigger into static solid", BodyType::Kinematic, BodyType::Static, false, false},
      {"static trigger into kinematic solid", BodyType::Static, BodyType::Kinematic, false, false},
      {"character into kinematic solid", BodyType::Dynamic, BodyType::Kinematic, false, true},
      {"character into kinematic trigger", BodyType::Dynamic, BodyType::Kinematic, true, true},
      {"character into static solid", BodyType::Dynamic, BodyType::Static, false, true},
      {"character into character", BodyType::Dynamic, BodyType::Dynamic, true, true},
      {"static trigger onto character", BodyType::Static, BodyType::Dynamic, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world(kNoGravity);
    const BodyId mover = world.CreateBody(c.moverType, {0.0f, 0.0f}, 0.0f);
    const BodyId other = world.CreateBody(c.otherType, {3.0f, 0.0f}, 0.0f);
    // Both bodies get the character settings, so that neither gravity nor sleep can explain a
    // difference between the cases. On bodies that are not dynamic gravity has no effect anyway.
    for (BodyId body : {mover, other}) {
      world.SetGravityScale(body, 0.0f);
      world.SetSleepingAllowed(body, false);
    }
    world.AddCircle(mover, {}, 0.5f, Trigger(1));
    world.AddBox(other, {}, {0.5f, 0.5f}, 0.0f, c.otherIsTrigger ? Trigger(2) : Solid(2));
    world.Step(kStepSeconds);

    world.SetTransform(mover, {3.2f, 0.0f}, 0.0f);
    size_t begins = 0;
    // Adding up three steps catches a begin that comes late as well as one that is reported twice;
    // a single step would miss both.
    for (int step = 0; step < 3; ++step) {
      world.Step(kStepSeconds);
      begins += world.BeganTriggerContacts().size();
      // One trigger is enough to keep a pair out of the solid list, whatever the other shape is.
      EXPECT_THAT(world.BeganSolidContacts(), IsEmpty());
    }
    EXPECT_EQ(begins, c.reported ? 1u : 0u);
  }
}

// All three shapes of the character overlap one another, so silence in the first two steps can
// come only from their sharing a body.
TEST(PhysicsWorldContacts, ShapesOfOneBodyNeverMeet) {
  PhysicsWorld world(kNoGravity);
  const BodyId character = AddCharacterBody(world, {0.0f, 0.0f});
  world.AddCircle(character, {}, 0.5f, Trigger(1));
  world.AddBox(character, {0.3f, 0.0f}, {0.5f, 0.5f}, 0.0f, Trigger(2));
  world.AddCircle(character, {0.0f, 0.2f}, 0.3f, Solid(3));
  const BodyId other = AddCharacterBody(world, {10.0f, 0.0f});
  world.AddCircle(other, {}, 0.3f, Trigger(4));
  world.Step(kStepSeconds);
  world.Step(kStepSeconds);
  EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());
  EXPECT_THAT(world.BeganSolidContacts(), IsEmpty());

  // At 0.2 the small circle overlaps all three shapes of the character at once. Each shape gives
  // its own begin in the same step, and the solid one is listed here too because its partner is a
  // trigger.
  world.SetTransform(other, {0.2f, 0.0f}, 0.0f);
  world.Step(kStepSeconds);
  EXPECT_THAT(PairsOf(world.BeganTriggerContacts()),
              ElementsAre(Pair(1u, 4u), Pair(2u, 4u), Pair(3u, 4u)));
}

TEST(PhysicsWorldContacts, ShapeAddedOntoAnotherReportsInTheNextStep) {
  PhysicsWorld world(kNoGravity);
  const BodyId wall = world.CreateBody(BodyType::Static, {}, 0.0f);
  world.AddBox(wall, {}, {1.0f, 1.0f}, 0.0f, Solid(1));
  const BodyId character = AddCharacterBody(world, {0.5f, 0.0f});
  // The body has no shape during this step. The circle is added afterwards, already inside the
  // wall, so its begin needs no movement at all.
  world.Step(kStepSeconds);

  world.AddCircle(character, {}, 0.25f, Trigger(2));
  world.Step(kStepSeconds);
  EXPECT_THAT(PairsOf(world.BeganTriggerContacts()), ElementsAre(Pair(1u, 2u)));
}

TEST(PhysicsWorldContacts, SolidPairsAndTriggerPairsGoToTheirOwnLists) {
  PhysicsWorld world;  // default gravity
  // The ground's top face is at y = 0 and the zone spans 1.5 to 2.5, so the crate, whose underside
  // starts at 3.5, passes through the zone before it lands.
  const BodyId ground = world.CreateBody(BodyType::Static, {0.0f, -0.5f}, 0.0f);
  world.AddBox(ground, {}, {5.0f, 0.5f}, 0.0f, Solid(1));
  const BodyId zone = world.CreateBody(BodyType::Static, {0.0f, 2.0f}, 0.0f);
  world.AddBox(zone, {}, {2.0f, 0.5f}, 0.0f, Trigger(3));
  const BodyId crate = world.CreateBody(BodyType::Dynamic, {0.0f, 4.0f}, 0.0f);
  world.AddBox(crate, {}, {0.5f, 0.5f}, 0.0f, Solid(2));

  std::vector<ContactBegin> triggers;
  std::vector<ContactBegin> solids;
  // 150 steps are three seconds. The fall of 3.5 units takes less than one, and the rest lets the
  // crate settle and would expose a begin repeated while it lies still.
  for (int step = 0; step < 150; ++step) {
    world.Step(kStepSeconds);
    // Both lists are copied after every step, since the next Step would discard them.
    triggers.insert(triggers.end(), world.BeganTriggerContacts().begin(),
                    world.BeganTriggerContacts().end());
    solids.insert(solids.end(), world.BeganSolidContacts().begin(), world.BeganSolidContacts().end());
  }
  EXPECT_THAT(PairsOf(triggers), ElementsAre(Pair(2u, 3u)));
  EXPECT_THAT(PairsOf(solids), ElementsAre(Pair(1u, 2u)));
  ASSERT_EQ(triggers.size(), 1u);
  // Only the zone is a trigger, so its side alone carries the flag, whichever side that is.
  EXPECT_EQ(triggers[0].triggerA, triggers[0].userIdA == 3u);
  EXPECT_EQ(triggers[0].triggerB, triggers[0].userIdB == 3u);
  ASSERT_EQ(solids.size(), 1u);
  EXPECT_FALSE(solids[0].triggerA || solids[0].triggerB);
  EXPECT_NEAR(world.Position(crate).y, 0.5f, 0.05f);  // resting on the ground
}

// Box2D collides solid bodies with a chain only from the right of each
// segment (looking from one vertex to the next).
TEST(PhysicsWorldContacts, SolidBodiesMeetAChainFromItsRightSideOnly) {
  struct Case {
    std::string name;
    std::vector<Vec2> floor;
    bool holds;
  };
  // Going from (2, 0) to (-2, 0) means heading left, and the right-hand side is then up, where the
  // ball comes from. The opposite order turns that side down and the ball drops through.
  const std::vector<Case> cases = {
      {"wound right to left, right side up", {{2.0f, 0.0f}, {-2.0f, 0.0f}}, true},
      {"wound left to right, right side down", {{-2.0f, 0.0f}, {2.0f, 0.0f}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    const BodyId floor = world.CreateBody(BodyType::Static, {}, 0.0f);
    ASSERT_TRUE(world.AddChain(floor, c.floor, false, Solid(1)).IsValid());
    const BodyId ball = world.CreateBody(BodyType::Dynamic, {0.0f, 1.0f}, 0.0f);
    world.AddCircle(ball, {}, 0.25f, Solid(2));
    // Two seconds are enough for the ball to land from y = 1, or to fall far below the chain when
    // it is not held.
    for (int step = 0; step < 100; ++step) {
      world.Step(kStepSeconds);
    }
    // A held ball rests with its centre about its radius of 0.25 above the chain, so the sign of y
    // tells the two outcomes apart.
    EXPECT_EQ(world.Position(ball).y > 0.0f, c.holds) << world.Position(ball).y;
  }
}

TEST(PhysicsWorldLayers, MatrixDecidesWhichPairsMeet) {
  struct Case {
    int moverLayer;
    int otherLayer;
    bool meet;
  };
  // Switching off 9 with 10 must leave 9 with 9 and 10 with 10 alone, switching off 3 with 3 must
  // leave 3 with other layers alone, and 0 with 31 covers both ends of the range.
  const std::vector<Case> cases = {
      {10, 10, true}, {9, 10, false}, {10, 9, false}, {9, 9, true},
      {3, 3, false},  {3, 10, true},  {0, 31, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.moverLayer) + " with " + std::to_string(c.otherLayer));
    PhysicsWorld world(kNoGravity);
    world.SetLayersCollide(9, 10, false);
    world.SetLayersCollide(3, 3, false);
    // The matrix was set in one order and is read in both, because a pair of layers has no first
    // and second.
    EXPECT_EQ(world.LayersCollide(c.moverLayer, c.otherLayer), c.meet);
    EXPECT_EQ(world.LayersCollide(c.otherLayer, c.moverLayer), c.meet);

    const BodyId mover = AddCharacterBody(world, {0.0f, 0.0f});
    world.AddCircle(mover, {}, 0.5f, Trigger(1, c.moverLayer));
    const BodyId other = world.CreateBody(BodyType::Static, {3.0f, 0.0f}, 0.0f);
    world.AddBox(other, {}, {0.5f, 0.5f}, 0.0f, Solid(2, c.otherLayer));
    world.Step(kStepSeconds);
    world.SetTransform(mover, {3.0f, 0.0f}, 0.0f);
    world.Step(kStepSeconds);
    // The simulation has to agree with what LayersCollide answers, so the same expectation is
    // checked on a real overlap.
    EXPECT_EQ(world.BeganTriggerContacts().size(), c.meet ? 1u : 0u);
  }
}

TEST(PhysicsWorldLayers, LayersOutsideTheMatrixAreIgnored) {
  PhysicsWorld world(kNoGravity);
  world.SetLayersCollide(-1, 4, false);
  world.SetLayersCollide(4, 32, false);
  // An index such as -1 or 32 used for a bit shift or a lookup could alter another entry, so the
  // whole row of layer 4 is checked.
  for (int layer = 0; layer < kLayerCount; ++layer) {
    EXPECT_TRUE(world.LayersCollide(4, layer)) << layer;
  }
  // Pairs start out meeting, yet a question about a layer outside 0 to 31 is answered with false.
  EXPECT_FALSE(world.LayersCollide(4, 32));
  EXPECT_FALSE(world.LayersCollide(-1, 4));
}

TEST(PhysicsWorldLayers, ChangingAShapesLayerTakesEffectFromTheNextStep) {
  constexpr int kRunning = 10;
  constexpr int kCaught = 9;
  PhysicsWorld world(kNoGravity);
  world.SetLayersCollide(kCaught, kRunning, false);
  // The wall covers x from -1 to 1. At 3 the circle ends at 2.5 and is clear of it; at 0.5 it lies
  // well inside.
  const BodyId wall = world.CreateBody(BodyType::Static, {}, 0.0f);
  world.AddBox(wall, {}, {1.0f, 1.0f}, 0.0f, Solid(2, kRunning));
  const BodyId character = AddCharacterBody(world, {3.0f, 0.0f});
  const ShapeId body = world.AddCircle(character, {}, 0.5f, Trigger(1, kRunning));
  world.Step(kStepSeconds);
  world.SetTransform(character, {0.5f, 0.0f}, 0.0f);
  world.Step(kStepSeconds);
  ASSERT_EQ(world.BeganTriggerContacts().size(), 1u);

  world.SetShapeLayer(body, kCaught);
  // The new layer can be read back at once, while the contacts follow in the next step.
  EXPECT_EQ(world.ShapeLayer(body), kCaught);
  world.Step(kStepSeconds);
  // Leaving and coming back would give a second begin if the layers still met, as in the first
  // contact test. Staying silent shows that the new layer is applied to new overlaps and not just
  // to the old contact.
  world.SetTransform(character, {3.0f, 0.0f}, 0.0f);
  world.Step(kStepSeconds);
  world.SetTransform(character, {0.5f, 0.0f}, 0.0f);
  world.Step(kStepSeconds);
  EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());

  world.SetShapeLayer(body, 40);  // no such layer: ignored
  EXPECT_EQ(world.ShapeLayer(body), kCaught);

  // Back on a meeting layer while overlapping: the begin comes in the very
  // next step, not a step later.
  world.SetShapeLayer(body, kRunning);
  world.Step(kStepSeconds);
  EXPECT_THAT(PairsOf(world.BeganTriggerContacts()), ElementsAre(Pair(1u, 2u)));
}

TEST(PhysicsWorldLayers, ChangingTheMatrixReevaluatesPairsInTheNextStep) {
  PhysicsWorld world(kNoGravity);
  world.SetLayersCollide(9, 10, false);
  const BodyId wall = world.CreateBody(BodyType::Static, {}, 0.0f);
  world.AddBox(wall, {}, {1.0f, 1.0f}, 0.0f, Solid(2, 10));
  // The character overlaps the wall from the start and is not moved again, so a begin can come
  // only from the change to the matrix.
  const BodyId character = AddCharacterBody(world, {0.5f, 0.0f});
  world.AddCircle(character, {}, 0.5f, Trigger(1, 9));
  world.Step(kStepSeconds);
  EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());

  // The second round shows that switching the pair off really ended the contact: had it merely
  // been hidden, switching it on again would bring no new begin. The calls also name the layers in
  // opposite order, which must make no difference.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    world.SetLayersCollide(10, 9, true);
    world.Step(kStepSeconds);
    EXPECT_THAT(PairsOf(world.BeganTriggerContacts()), ElementsAre(Pair(1u, 2u)));
    world.SetLayersCollide(9, 10, false);
    world.Step(kStepSeconds);
    EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());
  }
}

// A small arena: a box on layer 1, a circle on layer 2, a box on layer 3
// right of the first, a floor chain on layer 4 and a trigger on layer 1.
class PhysicsWorldQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    // One static body at the origin holds everything, so the shape offsets are also world
    // positions. The boxes cover x from -1 to 1 and from 3 to 5, the trigger x from -6 to -4, and
    // the circle reaches from y = 4 to y = 6.
    const BodyId arena = world.CreateBody(BodyType::Static, {}, 0.0f);
    world.AddBox(arena, {0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, Solid(1, 1));
    world.AddCircle(arena, {0.0f, 5.0f}, 1.0f, Solid(2, 2));
    world.AddBox(arena, {4.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, Solid(3, 3));
    // This winding has its right side facing down. Queries are expected to find the chain from
    // above as well as from below, unlike solid bodies.
    const std::vector<Vec2> floor = {{-2.0f, -5.0f}, {2.0f, -5.0f}};
    world.AddChain(arena, floor, false, Solid(4, 4));
    world.AddBox(arena, {-5.0f, 0.0f}, {1.0f, 1.0f}, 0.0f, Trigger(9, 1));
  }

  // GoogleTest makes a new fixture for each test, so nothing one test does to the world is seen by
  // another.
  PhysicsWorld world{kNoGravity};
};

TEST_F(PhysicsWorldQueries, OverlapCircleSeesSolidShapesOnTheMaskedLayers) {
  struct Case {
    std::string name;
    Vec2 center;
    float radius;
    LayerMask mask;
    bool overlaps;
  };
  // The near misses leave a gap of 0.05: 1.5 - 0.45 = 1.05 against the box face at 1, and 6.5 -
  // 0.45 = 6.05 against the circle's top at 6. A gap much smaller could be lost in Box2D's
  // tolerances. A radius that is zero, negative or not a number finds nothing even in the middle
  // of a box.
  const std::vector<Case> cases = {
      {"box on its layer", {1.2f, 0.0f}, 0.3f, LayerBit(1), true},
      {"box with its layer among others", {1.2f, 0.0f}, 0.3f, LayerBit(2) | LayerBit(1), true},
      {"box off the mask", {1.2f, 0.0f}, 0.3f, LayerBit(2) | LayerBit(3), false},
      {"box just out of reach", {1.5f, 0.0f}, 0.45f, LayerBit(1), false},
      {"circle on its layer", {0.0f, 6.2f}, 0.3f, LayerBit(2), true},
      {"circle just out of reach", {0.0f, 6.5f}, 0.45f, LayerBit(2), false},
      {"chain from above", {0.0f, -4.8f}, 0.3f, LayerBit(4), true},
      {"chain from below", {0.0f, -5.2f}, 0.3f, LayerBit(4), true},
      {"trigger never", {-5.0f, 0.0f}, 0.5f, kAllLayers, false},
      {"empty mask", {1.2f, 0.0f}, 0.3f, 0, false},
      {"zero radius", {0.0f, 0.0f}, 0.0f, kAllLayers, false},
      {"negative radius", {0.0f, 0.0f}, -1.0f, kAllLayers, false},
      {"radius not a number", {0.0f, 0.0f}, kNaN, kAllLayers, false},
      {"centre not a number", {kNaN, 0.0f}, 1.0f, kAllLayers, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(world.OverlapCircle(c.center, c.radius, c.mask), c.overlaps) << c.name;
  }
}

TEST_F(PhysicsWorldQueries, RaycastReturnsTheClosestSolidHit) {
  struct Case {
    std::string name;
    Vec2 origin;
    Vec2 direction;
    float length;
    LayerMask mask;
    // An empty value means that the ray must miss.
    std::optional<RaycastHit> expected;  // shape is not compared
  };
  const auto hit = [](Vec2 point, Vec2 normal, float distance, uint64_t userId) {
    return std::optional<RaycastHit>(RaycastHit{point, normal, distance, userId, {}});
  };
  // Distances are in world units whatever the length of the direction: (5, 0) gives 2, just as (1,
  // 0) does. For the circle off centre, x = 0.6 on a unit circle around (0, 5) gives y = 5 + 0.8 =
  // 5.8, so the normal is (0.6, 0.8) and the distance 8 - 5.8 = 2.2. A shape that contains the
  // origin is passed over, and the ray goes on to the next one.
  const std::vector<Case> cases = {
      {"box face", {-3.0f, 0.0f}, {1.0f, 0.0f}, 10.0f, kAllLayers, hit({-1.0f, 0.0f}, {-1.0f, 0.0f}, 2.0f, 1)},
      {"direction of any length", {-3.0f, 0.0f}, {5.0f, 0.0f}, 10.0f, kAllLayers, hit({-1.0f, 0.0f}, {-1.0f, 0.0f}, 2.0f, 1)},
      {"trigger is transparent", {-8.0f, 0.0f}, {1.0f, 0.0f}, 20.0f, kAllLayers, hit({-1.0f, 0.0f}, {-1.0f, 0.0f}, 7.0f, 1)},
      {"nearer of two boxes", {7.0f, 0.0f}, {-1.0f, 0.0f}, 10.0f, kAllLayers, hit({5.0f, 0.0f}, {1.0f, 0.0f}, 2.0f, 3)},
      {"mask skips the nearer box", {7.0f, 0.0f}, {-1.0f, 0.0f}, 10.0f, LayerBit(1), hit({1.0f, 0.0f}, {1.0f, 0.0f}, 6.0f, 1)},
      {"too short to reach", {7.0f, 0.0f}, {-1.0f, 0.0f}, 1.5f, kAllLayers, std::nullopt},
      {"circle off centre", {0.6f, 8.0f}, {0.0f, -1.0f}, 10.0f, kAllLayers, hit({0.6f, 5.8f}, {0.6f, 0.8f}, 2.2f, 2)},
      {"chain from above", {0.0f, -3.0f}, {0.0f, -1.0f}, 10.0f, kAllLayers, hit({0.0f, -5.0f}, {0.0f, 1.0f}, 2.0f, 4)},
      {"chain from below", {0.0f, -7.0f}, {0.0f, 1.0f}, 10.0f, LayerBit(4), hit({0.0f, -5.0f}, {0.0f, -1.0f}, 2.0f, 4)},
      {"start inside a box misses it", {0.0f, 0.0f}, {1.0f, 0.0f}, 10.0f, LayerBit(1), std::nullopt},
      {"start inside a box finds the next", {0.0f, 0.0f}, {1.0f, 0.0f}, 10.0f, kAllLayers, hit({3.0f, 0.0f}, {-1.0f, 0.0f}, 3.0f, 3)},
      {"start inside a circle misses it", {0.0f, 5.0f}, {0.0f, 1.0f}, 10.0f, kAllLayers, std::nullopt},
      {"empty mask", {-3.0f, 0.0f}, {1.0f, 0.0f}, 10.0f, 0, std::nullopt},
      {"zero length", {-3.0f, 0.0f}, {1.0f, 0.0f}, 0.0f, kAllLayers, std::nullopt},
      {"negative length", {-3.0f, 0.0f}, {1.0f, 0.0f}, -10.0f, kAllLayers, std::nullopt},
      {"infinite length", {-3.0f, 0.0f}, {1.0f, 0.0f}, kInfinity, kAllLayers, std::nullopt},
      {"zero direction", {-3.0f, 0.0f}, {0.0f, 0.0f}, 10.0f, kAllLayers, std::nullopt},
      {"direction not a number", {-3.0f, 0.0f}, {kNaN, 1.0f}, 10.0f, kAllLayers, std::nullopt},
      {"origin not a number", {kNaN, 0.0f}, {1.0f, 0.0f}, 10.0f, kAllLayers, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<RaycastHit> actual = world.Raycast(c.origin, c.direction, c.length, c.mask);
    // A mismatch ends the whole test here, which also keeps the lines below from reading an empty
    // expected hit.
    ASSERT_EQ(actual.has_value(), c.expected.has_value());
    if (!actual) {
      continue;
    }
    EXPECT_NEAR(actual->point.x, c.expected->point.x, 1e-4f);
    EXPECT_NEAR(actual->point.y, c.expected->point.y, 1e-4f);
    EXPECT_NEAR(actual->normal.x, c.expected->normal.x, 1e-4f);
    EXPECT_NEAR(actual->normal.y, c.expected->normal.y, 1e-4f);
    EXPECT_NEAR(actual->distance, c.expected->distance, 1e-4f);
    EXPECT_EQ(actual->userId, c.expected->userId);
    // The shape handle has no fixed expected value, so it is checked by resolving it back to the
    // user id.
    EXPECT_EQ(world.ShapeUserId(actual->shape), c.expected->userId);
  }
}

// Box2D asserts on bad geometry, so every one of these must be refused
// before it gets there; the valid neighbours show the checks are not
// refusing everything.
TEST(PhysicsWorldShapes, RefusesGeometryAndDefsBox2DCannotTake) {
  using Make = std::function<ShapeId(PhysicsWorld&, BodyId)>;
  struct Case {
    std::string name;
    Make make;
    bool valid;
  };
  // The vertices are captured by value because the returned function runs later, in the loop, when
  // this parameter is long gone.
  const auto polygon = [](std::vector<Vec2> vertices) -> Make {
    return [vertices](PhysicsWorld& w, BodyId b) { return w.AddPolygon(b, vertices, Solid(1)); };
  };
  const auto chain = [](std::vector<Vec2> vertices, bool loop) -> Make {
    return [vertices, loop](PhysicsWorld& w, BodyId b) { return w.AddChain(b, vertices, loop, Solid(1)); };
  };
  const auto circleWith = [](ShapeDef def) -> Make {
    return [def](PhysicsWorld& w, BodyId b) { return w.AddCircle(b, {}, 1.0f, def); };
  };
  // Starts from a default definition and changes a single field, so a refusal can be put down to
  // that field.
  const auto withDef = [](auto change) {
    ShapeDef def;
    change(def);
    return def;
  };
  // Eight vertices are accepted and nine are not, so these two shapes stand on either side of the
  // limit. Both are regular and convex, which leaves the count as the only reason to refuse one.
  std::vector<Vec2> octagon;
  std::vector<Vec2> nonagon;
  for (int i = 0; i < 8; ++i) {
    // Rotate takes degrees: eight turns of 45 go round the circle once, as do nine turns of 40
    // below.
    octagon.push_back(Rotate({1.0f, 0.0f}, 45.0f * static_cast<float>(i)));
  }
  for (int i = 0; i < 9; ++i) {
    nonagon.push_back(Rotate({1.0f, 0.0f}, 40.0f * static_cast<float>(i)));
  }
  // Box2D's linear slop is 0.005, so chain neighbours 0.004 apart and polygon corners 0.001 apart
  // are too close. In a loop the last vertex is also a neighbour of the first, which is why (0,
  // 0.001) is refused next to a start at (0, 0). The sliver has separate corners but an area of
  // only 0.000005. Either winding of a polygon is accepted, and so is a surplus point on an edge.
  const std::vector<Case> cases = {
      {"triangle", polygon({{0, 0}, {1, 0}, {0, 1}}), true},
      {"square wound clockwise", polygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), true},
      {"square with a point on an edge", polygon({{0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {0, 1}}), true},
      {"octagon", polygon(octagon), true},
      {"no vertices", polygon({}), false},
      {"two vertices", polygon({{0, 0}, {1, 0}}), false},
      {"nine vertices", polygon(nonagon), false},
      {"collinear", polygon({{0, 0}, {1, 0}, {2, 0}}), false},
      {"sliver", polygon({{0, 0}, {1, 0}, {0.5f, 1e-5f}}), false},
      {"repeated vertex", polygon({{0, 0}, {1, 0}, {1, 0}, {0, 1}}), false},
      {"vertices closer than the slop", polygon({{0, 0}, {1, 0}, {1, 0.001f}, {0, 1}}), false},
      {"concave", polygon({{0, 0}, {2, 0}, {1, 0.5f}, {2, 2}, {0, 2}}), false},
      {"vertex not a number", polygon({{0, 0}, {1, kNaN}, {0, 1}}), false},
      {"vertex infinite", polygon({{0, 0}, {kInfinity, 0}, {0, 1}}), false},
      {"vertex far beyond the arena", polygon({{0, 0}, {1e6f, 0}, {0, 1e6f}}), false},
      {"open chain of two", chain({{0, 0}, {1, 0}}, false), true},
      {"loop of three", chain({{0, 0}, {1, 0}, {0, 1}}, true), true},
      {"open chain of one", chain({{0, 0}}, false), false},
      {"empty chain", chain({}, false), false},
      {"loop of two", chain({{0, 0}, {1, 0}}, true), false},
      {"chain neighbours too close", chain({{0, 0}, {1, 0}, {1.004f, 0}}, false), false},
      {"loop closing onto its start", chain({{0, 0}, {1, 0}, {0, 1}, {0, 0.001f}}, true), false},
      {"chain vertex not a number", chain({{0, 0}, {kNaN, 0}, {2, 0}}, false), false},
      {"circle", circleWith(Solid(1)), true},
      {"circle of radius 0", [](PhysicsWorld& w, BodyId b) { return w.AddCircle(b, {}, 0.0f, Solid(1)); }, false},
      {"circle of negative radius", [](PhysicsWorld& w, BodyId b) { return w.AddCircle(b, {}, -1.0f, Solid(1)); }, false},
      {"circle radius not a number", [](PhysicsWorld& w, BodyId b) { return w.AddCircle(b, {}, kNaN, Solid(1)); }, false},
      {"circle centre not a number", [](PhysicsWorld& w, BodyId b) { return w.AddCircle(b, {kNaN, 0}, 1.0f, Solid(1)); }, false},
      {"box", [](PhysicsWorld& w, BodyId b) { return w.AddBox(b, {1, 1}, {0.5f, 0.25f}, 30.0f, Solid(1)); }, true},
      {"box without width", [](PhysicsWorld& w, BodyId b) { return w.AddBox(b, {}, {0.0f, 1.0f}, 0.0f, Solid(1)); }, false},
      {"box thinner than the slop", [](PhysicsWorld& w, BodyId b) { return w.AddBox(b, {}, {1.0f, 0.001f}, 0.0f, Solid(1)); }, false},
      {"box angle not a number", [](PhysicsWorld& w, BodyId b) { return w.AddBox(b, {}, {1.0f, 1.0f}, kNaN, Solid(1)); }, false},
      {"layer 31", circleWith(withDef([](ShapeDef& d) { d.layer = 31; })), true},
      {"layer 32", circleWith(withDef([](ShapeDef& d) { d.layer = 32; })), false},
      {"layer -1", circleWith(withDef([](ShapeDef& d) { d.layer = -1; })), false},
      {"negative density", circleWith(withDef([](ShapeDef& d) { d.density = -1.0f; })), false},
      {"zero density", circleWith(withDef([](ShapeDef& d) { d.density = 0.0f; })), true},
      {"friction not a number", circleWith(withDef([](ShapeDef& d) { d.friction = kNaN; })), false},
      {"infinite restitution", circleWith(withDef([](ShapeDef& d) { d.restitution = kInfinity; })), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicsWorld world;
    // Dynamic, so that adding a shape also computes its mass, where Box2D
    // asserts on polygons without area.
    const BodyId body = world.CreateBody(BodyType::Dynamic, {}, 0.0f);
    const ShapeId shape = c.make(world, body);
    // A refusal shows in three ways that must agree: the returned id is invalid, the world does
    // not know it, and no shape is counted.
    EXPECT_EQ(shape.IsValid(), c.valid);
    EXPECT_EQ(world.IsValid(shape), c.valid);
    EXPECT_EQ(world.ShapeCount(), c.valid ? 1u : 0u);
    // The step makes Box2D work with an accepted shape and shows that a refused one leaves a world
    // that can still be stepped.
    world.Step(kStepSeconds);
  }
}

TEST(PhysicsWorldShapes, ShapeOnAGoneBodyIsRefused) {
  PhysicsWorld world;
  const BodyId body = world.CreateBody(BodyType::Static, {}, 0.0f);
  world.DestroyBody(body);
  const std::vector<Vec2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // Two kinds of bad id are tried: one whose body existed and was destroyed, and a default one
  // that never named a body.
  for (BodyId target : {body, BodyId{}}) {
    EXPECT_FALSE(world.AddCircle(target, {}, 1.0f, Solid(1)).IsValid());
    EXPECT_FALSE(world.AddBox(target, {}, {1.0f, 1.0f}, 0.0f, Solid(1)).IsValid());
    EXPECT_FALSE(world.AddPolygon(target, square, Solid(1)).IsValid());
    EXPECT_FALSE(world.AddChain(target, square, true, Solid(1)).IsValid());
  }
  EXPECT_EQ(world.ShapeCount(), 0u);
}

TEST(PhysicsWorldShapes, PolygonKeepsItsOutlineInEitherWinding) {
  // Same triangle, first counterclockwise and then clockwise.
  const std::vector<std::vector<Vec2>> windings = {
      {{2.0f, 0.0f}, {4.0f, 0.0f}, {3.0f, 2.0f}},
      {{2.0f, 0.0f}, {3.0f, 2.0f}, {4.0f, 0.0f}},
  };
  for (const std::vector<Vec2>& vertices : windings) {
    PhysicsWorld world(kNoGravity);
    const BodyId body = world.CreateBody(BodyType::Static, {0.0f, 1.0f}, 0.0f);
    ASSERT_TRUE(world.AddPolygon(body, vertices, Solid(1)).IsValid());
    // The body sits at y = 1, so the bottom edge lies at y = 1 and the ray from below meets it
    // there. An outline turned inside out would give a normal pointing up instead of down.
    const std::optional<RaycastHit> hit = world.Raycast({3.0f, -3.0f}, {0.0f, 1.0f}, 10.0f, kAllLayers);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->point.y, 1.0f, 1e-4f);
    EXPECT_NEAR(hit->normal.y, -1.0f, 1e-4f);
    EXPECT_TRUE(world.OverlapCircle({3.0f, 1.5f}, 0.1f, kAllLayers));
    // The body's own position is outside the triangle, which begins at x = 2. An overlap here
    // would mean that the vertices had been moved to centre on the body.
    EXPECT_FALSE(world.OverlapCircle({0.0f, 1.0f}, 0.5f, kAllLayers));
  }
}

TEST(PhysicsWorldHandles, DestroyedBodyReadsInvalidAndCallsOnItAreHarmless) {
  PhysicsWorld world(kNoGravity);
  const BodyId body = world.CreateBody(BodyType::Dynamic, {1.0f, 2.0f}, 30.0f);
  // User id 7, layer 3 and the trigger flag all differ from what a dead id reads as later, so a
  // stale value would be noticed.
  const ShapeId shape = world.AddCircle(body, {}, 0.5f, Trigger(7, 3));
  ASSERT_TRUE(world.IsValid(body));
  EXPECT_EQ(world.ShapeBody(shape), body);
  world.DestroyBody(body);

  EXPECT_FALSE(world.IsValid(body));
  EXPECT_FALSE(world.IsValid(shape));
  EXPECT_EQ(world.BodyCount(), 0u);
  EXPECT_EQ(world.ShapeCount(), 0u);

  // A new body and shape take the freed slots; the old ids must not reach them.
  const BodyId fresh = world.CreateBody(BodyType::Dynamic, {5.0f, 5.0f}, 0.0f);
  const ShapeId freshShape = world.AddCircle(fresh, {}, 0.5f, Solid(8, 4));
  EXPECT_NE(fresh, body);
  EXPECT_NE(freshShape, shape);

  // Each setter is called with a value that would visibly change the new body or shape if the old
  // id still reached its slot, for example a move to (9, 9) or layer 5.
  world.SetTransform(body, {9.0f, 9.0f}, 90.0f);
  world.SetLinearVelocity(body, {1.0f, 0.0f});
  world.SetAngularVelocityDegrees(body, 90.0f);
  world.ApplyLinearImpulse(body, {1.0f, 0.0f});
  world.ApplyForce(body, {1.0f, 0.0f});
  world.ApplyAngularImpulse(body, 1.0f);
  world.SetGravityScale(body, 3.0f);
  world.SetSleepingAllowed(body, true);
  world.SetFixedRotation(body, true);
  world.SetBodyType(body, BodyType::Static);
  world.SetEnabled(body, false);
  world.DestroyBody(body);
  world.RemoveShape(shape);
  world.SetShapeLayer(shape, 5);
  world.SetShapeTrigger(shape, true);

  // Reads through a dead id give fixed neutral values: zero vectors and angles, a static type,
  // layer 0 and user id 0. User id 0 is therefore no proof that a shape exists.
  EXPECT_EQ(world.Position(body), Vec2{});
  EXPECT_EQ(world.AngleDegrees(body), 0.0f);
  EXPECT_EQ(world.LinearVelocity(body), Vec2{});
  EXPECT_EQ(world.AngularVelocityDegrees(body), 0.0f);
  EXPECT_EQ(world.Type(body), BodyType::Static);
  EXPECT_FALSE(world.IsAwake(body));
  EXPECT_FALSE(world.IsEnabled(body));
  EXPECT_EQ(world.ShapeLayer(shape), 0);
  EXPECT_EQ(world.ShapeUserId(shape), 0u);
  EXPECT_FALSE(world.IsShapeTrigger(shape));
  EXPECT_FALSE(world.ShapeBody(shape).IsValid());

  // The newcomers keep their own values, and the counts of one show that destroying or removing
  // through the old ids took nothing away.
  EXPECT_EQ(world.Position(fresh), Vec2(5.0f, 5.0f));
  EXPECT_EQ(world.LinearVelocity(fresh), Vec2{});
  EXPECT_EQ(world.Type(fresh), BodyType::Dynamic);
  EXPECT_TRUE(world.IsEnabled(fresh));
  EXPECT_TRUE(world.IsValid(freshShape));
  EXPECT_EQ(world.ShapeLayer(freshShape), 4);
  EXPECT_FALSE(world.IsShapeTrigger(freshShape));
  EXPECT_EQ(world.BodyCount(), 1u);
  EXPECT_EQ(world.ShapeCount(), 1u);
  world.Step(kStepSeconds);
}

TEST(PhysicsWorldHandles, RemovingTouchingThingsBetweenStepsIsSafe) {
  PhysicsWorld world;
  const BodyId ground = world.CreateBody(BodyType::Static, {0.0f, -0.5f}, 0.0f);
  world.AddBox(ground, {}, {5.0f, 0.5f}, 0.0f, Solid(1));
  const BodyId crate = world.CreateBody(BodyType::Dynamic, {0.0f, 0.5f}, 0.0f);
  world.AddBox(crate, {}, {0.5f, 0.5f}, 0.0f, Solid(2));
  // The character stands at x = 2 with both circles dipping into the ground, whose top is at y =
  // 0, and clear of the crate, which ends at x = 0.5. The ground is thus the one thing its
  // triggers meet.
  const BodyId character = AddCharacterBody(world, {2.0f, 0.0f});
  const ShapeId catchArea = world.AddCircle(character, {}, 0.5f, Trigger(3));
  const ShapeId feet = world.AddCircle(character, {0.0f, -0.2f}, 0.3f, Trigger(4));
  world.Step(kStepSeconds);
  ASSERT_THAT(PairsOf(world.BeganTriggerContacts()), ElementsAre(Pair(1u, 3u), Pair(1u, 4u)));

  // What the last step reported stays readable; its ids now read invalid.
  world.RemoveShape(catchArea);
  EXPECT_THAT(PairsOf(world.BeganTriggerContacts()), ElementsAre(Pair(1u, 3u), Pair(1u, 4u)));
  EXPECT_FALSE(world.IsValid(catchArea));
  // Removing one shape leaves the other shape of the same body in place.
  EXPECT_TRUE(world.IsValid(feet));
  world.Step(kStepSeconds);
  // The remaining circle still touches the ground, so that contact goes on and must not begin anew
  // because its sibling was removed.
  EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());

  // The ground goes while both the crate and the trigger touch it, so its contacts have to end
  // along with it.
  world.DestroyBody(ground);
  for (int step = 0; step < 25; ++step) {
    world.Step(kStepSeconds);
    EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());
  }
  EXPECT_LT(world.Position(crate).y, 0.0f);  // nothing holds it up any more
  // The crate and the character are left, with one shape each.
  EXPECT_EQ(world.BodyCount(), 2u);
  EXPECT_EQ(world.ShapeCount(), 2u);
}

TEST(PhysicsWorldBodies, SetTransformWakesASleepingBodySoItsTriggerReports) {
  PhysicsWorld world(kNoGravity);
  const BodyId wall = world.CreateBody(BodyType::Static, {5.0f, 0.0f}, 0.0f);
  world.AddBox(wall, {}, {1.0f, 1.0f}, 0.0f, Solid(2));
  // Made without AddCharacterBody, because that switches sleeping off and this body has to fall
  // asleep.
  const BodyId sleeper = world.CreateBody(BodyType::Dynamic, {0.0f, 0.0f}, 0.0f);
  world.AddCircle(sleeper, {}, 0.5f, Trigger(1));
  // Box2D puts a body to sleep after about half a second at rest; the limit of 60 steps, 1.2
  // seconds, keeps the loop finite.
  for (int step = 0; step < 60 && world.IsAwake(sleeper); ++step) {
    world.Step(kStepSeconds);
  }
  ASSERT_FALSE(world.IsAwake(sleeper));

  world.SetTransform(sleeper, {4.5f, 0.0f}, 0.0f);
  // Box2D skips a contact when neither body is awake, and a static wall does not count as awake.
  // Without being woken by the move, the body would lie in the wall and report nothing.
  EXPECT_TRUE(world.IsAwake(sleeper));
  world.Step(kStepSeconds);
  EXPECT_THAT(PairsOf(world.BeganTriggerContacts()), ElementsAre(Pair(1u, 2u)));
}

TEST(PhysicsWorldBodies, AnglesAreInDegreesAndImpulsesActAtOnce) {
  PhysicsWorld world(kNoGravity);
  const BodyId body = world.CreateBody(BodyType::Dynamic, {1.0f, 2.0f}, 90.0f);
  world.AddBox(body, {}, {0.5f, 0.5f}, 0.0f, Solid(1));  // mass 1
  EXPECT_NEAR(world.AngleDegrees(body), 90.0f, 1e-4f);
  EXPECT_EQ(world.Position(body), Vec2(1.0f, 2.0f));

  world.SetAngularVelocityDegrees(body, 90.0f);
  EXPECT_NEAR(world.AngularVelocityDegrees(body), 90.0f, 1e-3f);
  for (int step = 0; step < 25; ++step) {
    world.Step(kStepSeconds);
  }
  // Half a second at 90 degrees a second adds 45 to the starting 90.
  EXPECT_NEAR(world.AngleDegrees(body), 135.0f, 0.1f);

  world.ApplyLinearImpulse(body, {2.0f, 0.0f});
  // An impulse of 2 on a mass of 1 gives a speed of 2 right away, before any step.
  EXPECT_NEAR(world.LinearVelocity(body).x, 2.0f, 1e-4f);
  world.ApplyForce(body, {10.0f, 0.0f});
  // A force needs time to act: 10 for 0.1 seconds on a mass of 1 adds 1, taking the speed from 2
  // to 3.
  world.Step(0.1f);
  EXPECT_NEAR(world.LinearVelocity(body).x, 3.0f, 1e-4f);
  world.Step(0.1f);  // a force lasts one step
  EXPECT_NEAR(world.LinearVelocity(body).x, 3.0f, 1e-4f);

  // The body is still turning at 90 degrees a second here, so the zero below means that this call
  // stops the spin and that the impulse after it adds none.
  world.SetFixedRotation(body, true);
  world.ApplyAngularImpulse(body, 5.0f);
  EXPECT_EQ(world.AngularVelocityDegrees(body), 0.0f);

  // One bad component is enough to refuse the whole vector, so the y of 0 is not taken over
  // either.
  world.SetLinearVelocity(body, {kNaN, 0.0f});  // refused
  EXPECT_NEAR(world.LinearVelocity(body).x, 3.0f, 1e-4f);
}

TEST(PhysicsWorldBodies, GravityScaleAndBodyTypeDecideWhoFalls) {
  PhysicsWorld world;
  const BodyId falling = world.CreateBody(BodyType::Dynamic, {0.0f, 0.0f}, 0.0f);
  const BodyId floating = world.CreateBody(BodyType::Dynamic, {5.0f, 0.0f}, 0.0f);
  const BodyId kinematic = world.CreateBody(BodyType::Kinematic, {10.0f, 0.0f}, 0.0f);
  // Trigger shapes add mass without ever pushing another body, so the bodies move by gravity
  // alone.
  for (BodyId body : {falling, floating, kinematic}) {
    world.AddCircle(body, {}, 0.5f, Trigger(1));
  }
  world.SetGravityScale(floating, 0.0f);
  for (int step = 0; step < 50; ++step) {
    world.Step(kStepSeconds);
  }
  // Half of 9.8 times one second squared is 4.9. Box2D updates the speed before the position in
  // each step, which comes to about 5.0 over 50 steps, and the tolerance allows for that.
  EXPECT_NEAR(world.Position(falling).y, -4.9f, 0.2f);
  // Exact comparison is fine because nothing has moved these bodies at all.
  EXPECT_EQ(world.Position(floating), Vec2(5.0f, 0.0f));
  EXPECT_EQ(world.Position(kinematic), Vec2(10.0f, 0.0f));
  EXPECT_EQ(world.Type(kinematic), BodyType::Kinematic);
}

TEST(PhysicsWorldBodies, ChangingTypeOrEnablingRestartsContactsInTheNextStep) {
  PhysicsWorld world(kNoGravity);
  const BodyId wall = world.CreateBody(BodyType::Static, {}, 0.0f);
  world.AddBox(wall, {}, {1.0f, 1.0f}, 0.0f, Solid(2));
  const BodyId character = AddCharacterBody(world, {0.5f, 0.0f});
  world.AddCircle(character, {}, 0.5f, Trigger(1));
  world.Step(kStepSeconds);
  ASSERT_EQ(world.BeganTriggerContacts().size(), 1u);

  // A kinematic body does not meet a static one, so the contact ends in the next step. Turning it
  // dynamic again must start a new one although the body has not moved.
  world.SetBodyType(character, BodyType::Kinematic);
  EXPECT_EQ(world.Type(character), BodyType::Kinematic);
  world.Step(kStepSeconds);
  EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());
  world.SetBodyType(character, BodyType::Dynamic);
  world.Step(kStepSeconds);
  EXPECT_THAT(PairsOf(world.BeganTriggerContacts()), ElementsAre(Pair(1u, 2u)));

  world.SetEnabled(wall, false);
  EXPECT_FALSE(world.IsEnabled(wall));
  // Queries leave out a disabled body as soon as it is disabled, with no step in between.
  EXPECT_FALSE(world.OverlapCircle({0.0f, 0.0f}, 0.5f, kAllLayers));
  EXPECT_FALSE(world.Raycast({-3.0f, 0.0f}, {1.0f, 0.0f}, 10.0f, kAllLayers).has_value());
  world.Step(kStepSeconds);
  EXPECT_THAT(world.BeganTriggerContacts(), IsEmpty());
  world.SetEnabled(wall, true);
  EXPECT_TRUE(world.OverlapCircle({0.0f, 0.0f}, 0.5f, kAllLayers));
  // The contact was dropped while the wall was disabled, so enabling it counts as a new touch.
  world.Step(kStepSeconds);
  EXPECT_THAT(PairsOf(world.BeganTriggerContacts()), ElementsAre(Pair(1u, 2u)));
}

// Queries on layers that only static shapes use take a shortcut through the
// static shapes alone; every change to what is static must reach it.
TEST(PhysicsWorldGroundQueries, FollowEveryChangeToTheStaticShapes) {
  // No Step is taken in this test, so every change has to reach the queries directly and cannot
  // rely on a step to refresh them.
  PhysicsWorld world;
  const LayerMask ground = LayerBit(0);
  const Vec2 down{0.0f, -1.0f};
  // Casts straight down from y = 5 to y = -15 and returns the height of the first hit, or nothing
  // on a miss, so x alone picks the spot to probe.
  auto hitY = [&](float x) -> std::optional<float> {
    auto hit = world.Raycast({x, 5.0f}, down, 20.0f, ground);
    return hit ? std::optional<float>(hit->point.y) : std::nullopt;
  };
  // The default definition has to put shapes on layer 0, since that is the one layer the queries
  // ask for.
  ShapeDef solid;
  const BodyId floor = world.CreateBody(BodyType::Static, {0.0f, 0.0f}, 0.0f);
  const ShapeId floorShape = world.AddBox(floor, {0.0f, 0.0f}, {2.0f, 0.5f}, 0.0f, solid);
  // These first queries run before any of the changes below, so whatever the world keeps ready for
  // static shapes has already been used once and could be out of date afterwards.
  ASSERT_TRUE(hitY(0.0f).has_value());
  EXPECT_NEAR(*hitY(0.0f), 0.5f, 0.02f);
  EXPECT_FALSE(hitY(5.0f).has_value());

  world.SetTransform(floor, {5.0f, -1.0f}, 0.0f);  // a moved static body
  // The floor now covers x from 3 to 7 with its top at -1 + 0.5 = -0.5. Checking the old place as
  // well as the new one catches a leftover of the shape where it used to be.
  EXPECT_FALSE(hitY(0.0f).has_value());
  ASSERT_TRUE(hitY(5.0f).has_value());
  EXPECT_NEAR(*hitY(5.0f), -0.5f, 0.02f);
  EXPECT_TRUE(world.OverlapCircle({5.0f, -0.5f}, 0.2f, ground));

  const BodyId ledge = world.CreateBody(BodyType::Static, {0.0f, 0.0f}, 0.0f);
  world.AddBox(ledge, {0.0f, 2.0f}, {1.0f, 0.25f}, 0.0f, solid);  // a shape added later
  ASSERT_TRUE(hitY(0.0f).has_value());
  // The top of the added shape is 2 + 0.25 = 2.25.
  EXPECT_NEAR(*hitY(0.0f), 2.25f, 0.02f);

  world.RemoveShape(floorShape);  // a shape taken away
  EXPECT_FALSE(hitY(5.0f).has_value());
  EXPECT_FALSE(world.OverlapCircle({5.0f, -0.5f}, 0.2f, ground));

  // A moving solid shape on the ground layer is found too, wherever it goes.
  const BodyId crate = world.CreateBody(BodyType::Dynamic, {8.0f, 0.0f}, 0.0f);
  world.SetGravityScale(crate, 0.0f);
  world.AddBox(crate, {0.0f, 0.0f}, {0.5f, 0.5f}, 0.0f, solid);
  // With a dynamic shape on it, the layer is no longer used by static shapes alone, so a search
  // through static shapes would miss the crate.
  ASSERT_TRUE(hitY(8.0f).has_value());
  world.SetTransform(crate, {-8.0f, 0.0f}, 0.0f);
  EXPECT_FALSE(hitY(8.0f).has_value());
  EXPECT_TRUE(hitY(-8.0f).has_value());

  // The crate stays where it is and only its type changes, so it has to enter the set of static
  // shapes without being moved or added again.
  world.SetBodyType(crate, BodyType::Static);  // now static, still found
  EXPECT_TRUE(hitY(-8.0f).has_value());
  // Destroying the body takes its shape out of the queries too, without a call to RemoveShape.
  world.DestroyBody(ledge);
  EXPECT_FALSE(hitY(0.0f).has_value());
}

}  // namespace
}  // namespace engine::physics
