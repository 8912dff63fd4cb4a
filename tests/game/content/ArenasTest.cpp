/*
 * Builds a small arena from JSON text and checks that the parsed values arrive on the entities of
 * a running scene. The text goes through ParseArena into an ArenaData, and BuildArena turns that
 * into entities, which the tests look up by name, tag or component type. Each yard test makes its
 * own scene, so what one test steps or moves does not reach the next. The last test leaves the
 * yard aside and drops a fast character onto the floor of the match fixture's arena.
 */
#include <gtest/gtest.h>

#include "engine/Polygon.h"
#include "engine/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/behaviours/MovingPlatform.h"
#include "game/behaviours/OrbitAroundObject.h"
#include "game/content/ArenaFile.h"
#include "game/content/Content.h"
#include "game/content/Layers.h"
#include "game/match/ArenaInfo.h"
#include "game/match/ArenaPaint.h"
#include "game/match/Portal.h"
#include "game/match/SpeedBonus.h"
#include "tests/game/MatchFixture.h"

namespace game::content {
namespace {

// Expected values in the yard tests come from this text, so a change here has to be carried over
// to them. Names tie entries together: Lift is the parent of Rider, Centre is what the second
// pickup orbits, and In and Out name each other as partners.
const char* const kYard = R"({
  "mapId": 12,
  "displayName": "Yard",
  "colors": {"background": "#101418", "wall": "#404850", "lift": "#708090"},
  "bounds": {"min": [-12, -10], "max": [12, 10]},
  "rooms": [[[-11, -9], [11, -9], [11, 9], [-11, 9]]],
  "markers": [{"name": "Centre", "at": [0, 0]}],
  "solids": [
    {"name": "Plus", "polygon": [[1, -1], [3, -1], [3, 1], [1, 1], [1, 3], [-1, 3], [-1, 1], [-3, 1],
                                 [-3, -1], [-1, -1], [-1, -3], [1, -3]]},
    {"name": "Lift", "at": [7, -5], "box": [3, 0.8], "color": "lift",
     "components": [{"type": "MovingPlatform", "distance": 4, "speed": 1, "randomizeStartOffset": false}]}
  ],
  "decor": [{"name": "Lamp", "at": [-8, 6], "circle": 0.4}],
  "spawnPoints": [[-7, -6], [7, 6]],
  "pickups": [
    {"name": "Rider", "kind": "shield", "at": [0, 1.2], "parent": "Lift", "time": 3, "radius": 0.4},
    {"kind": "speed", "at": [-7, 3], "optional": true, "bonusSpeedValue": 2,
     "components": [{"type": "OrbitAroundObject", "objectToOrbit": "Centre"}]}
  ],
  "portals": [{"name": "In", "partner": "Out", "at": [-9, 0]}, {"name": "Out", "partner": "In", "at": [9, 0]}]
})";

// Parses and builds the yard afresh for the test that declares it, with the layers set up before
// the arena is built, and takes one step before the test looks at anything.
struct YardScene {
  YardScene() {
    runtime.log().SetEchoToStderr(false);
    const ArenaParseResult read = ParseArena(kYard, "yard.json", "yard");
    // Comparing the whole list with an empty one makes a failure print the parser's messages.
    EXPECT_EQ(read.errors, std::vector<std::string>{});
    arena = *read.arena;
    SetUpLayers(runtime);
    root = &BuildArena(runtime, arena);
    runtime.Step(0.02f);
  }
  engine::Entity& Named(const std::string& name) {
    engine::Entity* e = runtime.FindByName(name);
    EXPECT_NE(e, nullptr) << name;
    return *e;
  }

  engine::Runtime runtime;
  ArenaData arena;
  engine::Entity* root = nullptr;
};

TEST(Arenas, TheRootCarriesWhatTheCameraAndThePaintNeed) {
  YardScene s;
  const ArenaInfo* info = s.root->GetComponent<ArenaInfo>();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->arenaName, "yard");
  EXPECT_EQ(info->displayName, "Yard");
  EXPECT_EQ(info->mapId, 12);
  EXPECT_EQ(info->backgroundColor, *ParseHexColor("#101418"));
  EXPECT_EQ(info->wallColor, *ParseHexColor("#404850"));
  EXPECT_EQ(info->boundsMin, (engine::Vec2{-12, -10}));
  EXPECT_EQ(info->rooms, s.arena.rooms);
  EXPECT_NE(s.root->GetComponent<ArenaPaint>(), nullptr);
  EXPECT_EQ(s.runtime.FindWithTag("SpawnPosition").size(), 2u);
}

TEST(Arenas, RoomsAreOneChainWithSolidSlabsBehindAndSolidsTakePaint) {
  YardScene s;
  const std::vector<engine::Entity*> painted = s.runtime.FindWithTag("Arena");
  // Asserted before the indexing below. The room is taken as painted[0], so the test relies on
  // FindWithTag giving it ahead of Plus and Lift.
  ASSERT_EQ(painted.size(), 3u) << "the room and two solids; decorations take no paint";
  engine::Entity& room = *painted[0];
  EXPECT_EQ(room.Layer(), kArenaLayer);
  const auto chains = room.GetComponents<engine::ChainCollider>();
  ASSERT_EQ(chains.size(), 1u);
  EXPECT_TRUE(chains[0]->closedLoop);
  // The room's outline has four corners and so four edges.
  EXPECT_EQ(room.GetComponents<engine::PolygonCollider>().size(), 4u) << "a slab behind each wall";

  // The plus is concave: convex pieces, together as large as the shape.
  const auto pieces = s.Named("Plus").GetComponents<engine::PolygonCollider>();
  ASSERT_GE(pieces.size(), 2u);
  float area = 0.0f;
  for (const engine::PolygonCollider* piece : pieces) {
    EXPECT_TRUE(engine::IsConvex(piece->points));
    EXPECT_LE(piece->points.size(), 8u);
    area += engine::SignedArea(piece->points);
  }
  // The middle square is 2 by 2 and each of the four arms adds another 2 by 2, so 5 * 4 = 20. The
  // area is signed: a piece wound the other way would lower the sum, as would a gap, and an
  // overlap would raise it.
  EXPECT_NEAR(area, 20.0f, 1e-4f);
  EXPECT_EQ(s.Named("Plus").GetComponent<engine::SpriteRenderer>()->points.size(), 12u) << "drawn as one shape";
  // The layout gives this colour by its key, lift, which is #708090 in the colors table.
  EXPECT_EQ(s.Named("Lift").GetComponent<engine::SpriteRenderer>()->color, *ParseHexColor("#708090"));
  EXPECT_EQ(s.Named("Lamp").GetComponent<engine::Collider>(), nullptr) << "decorations are not solid";
}

TEST(Arenas, PickupsPortalsRidersAndMovingPartsGetTheFilesValues) {
  YardScene s;
  SpeedBonus* rider = s.Named("Rider").GetComponent<SpeedBonus>();
  ASSERT_NE(rider, nullptr);
  EXPECT_EQ(rider->myBonusType, SpeedBonus::BonusType::Shield);
  EXPECT_EQ(rider->time, 3.0f);
  EXPECT_EQ(s.Named("Rider").GetComponent<engine::CircleCollider>()->radius, 0.4f);
  EXPECT_TRUE(s.Named("Rider").GetComponent<engine::CircleCollider>()->isTrigger);
  EXPECT_EQ(s.Named("Rider").Layer(), kPickupLayer);
  EXPECT_EQ(s.Named("Rider").transform().Parent(), &s.Named("Lift"));

  // The second pickup has no name in the layout, so it is reached by its place in the list, after
  // Rider as in the file.
  const auto bonuses = s.runtime.FindAll<SpeedBonus>();
  ASSERT_EQ(bonuses.size(), 2u);
  EXPECT_TRUE(bonuses[1]->isOptionalSpeedBonus);
  EXPECT_EQ(bonuses[1]->bonusSpeedValue, 2.0f);
  OrbitAroundObject* orbit = bonuses[1]->entity().GetComponent<OrbitAroundObject>();
  ASSERT_NE(orbit, nullptr);
  EXPECT_EQ(orbit->objectToOrbit.get(), &s.Named("Centre")) << "references by name";

  EXPECT_EQ(s.Named("In").GetComponent<Portal>()->otherPortal.get(), &s.Named("Out"));
  EXPECT_EQ(s.Named("Out").GetComponent<Portal>()->otherPortal.get(), &s.Named("In"));

  MovingPlatform* lift = s.Named("Lift").GetComponent<MovingPlatform>();
  ASSERT_NE(lift, nullptr);
  EXPECT_EQ(lift->distance, 4.0f);
  EXPECT_FALSE(lift->randomizeStartOffset);
  // Kept as a copy, since the rider moves on. Fifty steps of 0.02 make one second, in which it has
  // to rise by more than half a unit.
  const engine::Vec3 before = s.Named("Rider").transform().Position();
  s.runtime.StepFrames(50, 0.02f);
  EXPECT_GT(s.Named("Rider").transform().Position().y, before.y + 0.5f) << "the rider goes up with its lift";
}

TEST(Arenas, ACharacterFallingFasterThanAStepPerRadiusStaysInTheRoom) {
  MatchFixture f;  // the test arena: its floor is at y = -9
  PlayerMovement& c = f.Drop(0, MatchFixture::Parking(0));
  f.Frames(1);
  MatchFixture::Aim(c, {-12.0f, -6.0f}, 0.0f);
  c.rotateTowardsGround = false;
  c.currentSpeed = 0.0f;
  c.gravityMoveSpeed = 50.0f;  // a unit a step, more than the character is wide
  c.gravity = 0.0f;
  // At a unit a step the fall from y = -6 meets the floor at -9 after about three steps, so twenty
  // leave time for the push back. The lowest point is noted step by step because the end position
  // alone would not show how deep the character went; -10 allows one step of overshoot.
  float lowest = 0.0f;
  for (int step = 0; step < 20; ++step) {
    f.Frames(1);
    lowest = std::min(lowest, c.transform().Position().y);
  }
  EXPECT_GT(lowest, -10.0f) << "it may overshoot into the wall for a step";
  EXPECT_GT(c.transform().Position().y, -9.0f) << "and is pushed back in";
}

}  // namespace
}  // namespace game::content
