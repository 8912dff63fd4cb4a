/*
 * Checks the reader that turns arena JSON into ArenaData: the values, the defaults, the direction
 * of outlines and the messages for bad input. GoodArena supplies a valid document, a test changes
 * its own copy, and Parse sends that through ParseArena as text. A read gives either an arena or a
 * list of errors; these lines open with the file's label and, where one applies, the path of the
 * field. Errors are collected across the document up to a limit, not cut off at the first.
 */
#include "game/content/ArenaFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/Polygon.h"

namespace game::content {
namespace {

using nlohmann::json;

// A small arena that passes every check; each broken file below is this one
// with one thing wrong.
json GoodArena() {
  // Tests address entries by index, so their order matters: solids 0 to 2 are Block, Ell and Moon,
  // portals 0 and 1 are A and B. Block is centred on the origin and spans -1 to 1, the room spans
  // -9 to 9 and the bounds -10 to 10. The room is listed counter-clockwise and Ell clockwise, both
  // against the direction the reader keeps, so reading has to turn them round.
  return json::parse(R"({
    "mapId": 7,
    "displayName": "Test yard",
    "colors": {"background": "#101418", "wall": "#404850", "solid": "#505860"},
    "bounds": {"min": [-10, -10], "max": [10, 10]},
    "rooms": [[[-9, -9], [9, -9], [9, 9], [-9, 9]]],
    "markers": [{"name": "Centre"}],
    "solids": [
      {"name": "Block", "box": [2, 2]},
      {"name": "Ell", "at": [-5, 4], "polygon": [[0, 0], [0, 2], [2, 2], [2, 1], [1, 1], [1, 0]]},
      {"name": "Moon", "at": [5, 5], "circle": 0.5, "parent": "Centre",
       "components": [{"type": "OrbitAroundObject", "objectToOrbit": "Centre", "speed": 20}]}
    ],
    "spawnPoints": [[5, -5], [-5, -5]],
    "pickups": [{"kind": "speed", "at": [0, 1.6], "optional": true, "time": 4}],
    "portals": [{"name": "A", "partner": "B", "at": [-6, 0]}, {"name": "B", "partner": "A", "at": [6, 0]}]
  })");
}

// Goes through text, as the contents of a file would. The label in the messages stays yard.json,
// while the arena's name can be varied separately.
ArenaParseResult Parse(const json& arena, const std::string& name = "yard") {
  return ParseArena(arena.dump(), "yard.json", name);
}

TEST(ArenaFile, AGoodFileIsReadWithItsValuesAndDefaults) {
  const ArenaParseResult read = Parse(GoodArena());
  // Compared with an empty list rather than tested for emptiness, so a failure prints the
  // messages.
  ASSERT_EQ(read.errors, std::vector<std::string>{});
  // The arena is dereferenced from here on, so the test has to stop if there is none.
  ASSERT_TRUE(read.arena);
  const ArenaData& a = *read.arena;
  EXPECT_EQ(a.name, "yard");
  EXPECT_EQ(a.mapId, 7);
  EXPECT_EQ(a.displayName, "Test yard");
  EXPECT_EQ(a.boundsMax, (engine::Vec2{10, 10}));
  ASSERT_EQ(a.rooms.size(), 1u);
  // Signed area is negative for a clockwise outline: the 18 by 18 room has 324 as listed and -324
  // once turned.
  EXPECT_LT(engine::SignedArea(a.rooms[0]), 0.0f) << "rooms are kept clockwise: the chain keeps characters in";
  ASSERT_EQ(a.solids.size(), 3u);
  EXPECT_EQ(a.solids[0].shape.kind, ArenaShapeKind::Box);
  // Block and Ell name no colour of their own.
  EXPECT_EQ(a.solids[0].color, a.solids[1].color) << "the palette's solid colour by default";
  // Ell covers 3 square units, which is -3 as listed and 3 once turned.
  EXPECT_GT(engine::SignedArea(a.solids[1].shape.points), 0.0f) << "solid outlines counter-clockwise";
  EXPECT_EQ(a.solids[2].parent, "Centre");
  ASSERT_EQ(a.solids[2].components.size(), 1u);
  EXPECT_EQ(a.solids[2].components[0].type, "OrbitAroundObject");
  ASSERT_EQ(a.pickups.size(), 1u);
  EXPECT_TRUE(a.pickups[0].optional);
  EXPECT_EQ(a.pickups[0].time, 4.0f);
  EXPECT_EQ(a.pickups[0].timeToReadyUp, 3.0f) << "unset values keep the pickup's defaults";
  EXPECT_EQ(a.portals[1].partner, "A");
}

TEST(ArenaFile, ABevelledBoxBecomesAnEightCorneredSolid) {
  json arena = GoodArena();
  // The bevel takes 0.5 off both edges at each corner, so every corner becomes two.
  arena["solids"][0]["bevel"] = 0.5;
  const ArenaParseResult read = Parse(arena);
  ASSERT_TRUE(read.arena) << (read.errors.empty() ? "" : read.errors.front());
  const ArenaShape& shape = read.arena->solids[0].shape;
  ASSERT_EQ(shape.kind, ArenaShapeKind::Polygon);
  EXPECT_EQ(shape.points.size(), 8u);
  // 4 - 4 * 0.125 = 3.5; the positive sign also shows that the new corners run counter-clockwise.
  EXPECT_NEAR(engine::SignedArea(shape.points), 4.0f - 4 * 0.125f, 1e-5f) << "four corners of half 0.5 by 0.5 cut off";
}

TEST(ArenaFile, ABrokenFileIsRefusedWithTheFieldAndTheReason) {
  // One way to spoil the good arena, with a line that must come out of it.
  struct Case {
    const char* name;
    std::function<void(json&)> breakIt;
    // Compared in full, wording included, so a message changed in the reader has to be changed
    // here too.
    std::string error;  // one of the lines, after "yard.json: "
  };
  // Some numbers behind the placement cases: (0.2, 0.3) is inside Block; x = 9.5 is past the
  // room's edge at 9 but within the bounds at 10; x = 8.8 is in the room but 0.2 from its wall,
  // under the required 0.5. The crossed outlines list a square's corners in an order that turns
  // both diagonals into edges, which meet in the middle.
  const Case cases[] = {
      {"map id of the wrong type", [](json& a) { a["mapId"] = "seven"; }, "mapId: must be a whole number, not a string"},
      {"map id a fraction", [](json& a) { a["mapId"] = 1.5; }, "mapId: must be a whole number, not a fraction"},
      {"map id out of range", [](json& a) { a["mapId"] = -1; }, "mapId: must be from 0 to 9999 (got -1)"},
      {"display name of the wrong type", [](json& a) { a["displayName"] = 3; },
       "displayName: must be a string, not a number"},
      {"an unknown key", [](json& a) { a["colour"] = "#000000"; }, "colour: is not a known field"},
      {"an unknown key deep down", [](json& a) { a["pickups"][0]["colour"] = 1; },
       "pickups[0].colour: is not a known field"},
      {"no spawn points", [](json& a) { a.erase("spawnPoints"); }, "spawnPoints: is missing"},
      {"an empty spawn list", [](json& a) { a["spawnPoints"] = json::array(); },
       "spawnPoints: must hold 1 to 64 points (got 0)"},
      {"a spawn point that is no point", [](json& a) { a["spawnPoints"][0] = json::array({1}); },
       "spawnPoints[0]: must be a point [x, y], not an array of 1"},
      {"a spawn point inside a solid", [](json& a) { a["spawnPoints"][0] = {0.2, 0.3}; },
       "spawnPoints[0]: lies inside solids[0]"},
      {"a spawn point outside the rooms", [](json& a) { a["spawnPoints"][0] = {9.5, 0}; },
       "spawnPoints[0]: lies outside every room"},
      {"a spawn point against a wall", [](json& a) { a["spawnPoints"][0] = {8.8, 0}; },
       "spawnPoints[0]: is closer than 0.5 units to a wall"},
      {"a portal without a partner", [](json& a) { a["portals"][1].erase("partner"); }, "portals[1].partner: is missing"},
      {"a partner that is no portal", [](json& a) { a["portals"][0]["partner"] = "Block"; },
       "portals[0].partner: names no portal of this arena (\"Block\")"},
      {"a portal as its own partner", [](json& a) { a["portals"][0]["partner"] = "A"; },
       "portals[0].partner: a portal cannot be its own partner"},
      {"an unknown component", [](json& a) { a["solids"][0]["components"] = json::parse(R"([{"type": "Teleporter"}])"); },
       "solids[0].components[0].type: unknown component \"Teleporter\""},
      {"a component without a type", [](json& a) { a["solids"][0]["components"] = json::parse(R"([{"speed": 1}])"); },
       "solids[0].components[0].type: is missing"},
      {"a misspelt component field",
       [](json& a) { a["solids"][0]["components"] = json::parse(R"([{"type": "MovingPlatform", "distanse": 3}])"); },
       "solids[0].components[0].distanse: is not a known field"},
      {"a component field of the wrong type",
       [](json& a) { a["solids"][0]["components"] = json::parse(R"([{"type": "MovingPlatform", "distance": "far"}])"); },
       "solids[0].components[0].distance: must be a number, not a string"},
      {"a component field out of range",
       [](json& a) { a["solids"][0]["components"] = json::parse(R"([{"type": "RotateAround", "speed": 1000}])"); },
       "solids[0].components[0].speed: must be from -100 to 100 (got 1000)"},
      {"a turn about x",
       [](json& a) { a["solids"][0]["components"] = json::parse(R"([{"type": "RotateAround", "direction": [1, 0, 1]}])"); },
       "solids[0].components[0]: direction: only turns about z exist in a flat arena; x and y must be 0"},
      {"a component parts cannot carry",
       [](json& a) { a["solids"][0]["components"] = json::parse(R"([{"type": "LimitVelocity"}])"); },
       "solids[0].components[0].type: LimitVelocity needs a rigid body, and arena parts have none"},
      {"a reference to nothing",
       [](json& a) { a["solids"][2]["components"][0]["objectToOrbit"] = "Nowhere"; },
       "solids[2].components[0].objectToOrbit: names no part of this arena (\"Nowhere\")"},
      {"a box without size", [](json& a) { a["solids"][0]["box"] = {-2, 2}; },
       "solids[0].box: width and height must be above 0"},
      {"two shapes", [](json& a) { a["solids"][0]["circle"] = 1; },
       "solids[0]: has more than one shape; give one of \"box\", \"circle\", \"polygon\""},
      {"a crossed polygon", [](json& a) { a["solids"][1]["polygon"] = json::parse("[[0,0],[2,2],[2,0],[0,2]]"); },
       "solids[1].polygon: must be a simple outline: no edge may cross or touch another, no corner repeat"},
      {"a crossed room", [](json& a) { a["rooms"][0] = json::parse("[[-9,-9],[9,9],[9,-9],[-9,9]]"); },
       "rooms[0]: must be a simple outline: no edge may cross or touch another, no corner repeat"},
      {"no room", [](json& a) { a["rooms"] = json::array(); }, "rooms: must be a list of 1 to 16 outlines"},
      {"overlapping rooms", [](json& a) { a["rooms"].push_back(json::parse("[[0,0],[3,0],[3,3]]")); },
       "rooms[1]: overlaps or touches rooms[0]"},
      {"rooms too close for a wall between",
       [](json& a) {
         // The left room now ends at x = -1 and the next one begins at x = 0, a gap of 1 where 2
         // are needed.
         a["rooms"][0] = json::parse("[[-9,-9],[-1,-9],[-1,9],[-9,9]]");
         a["rooms"].push_back(json::parse("[[0,-9],[9,-9],[9,9],[0,9]]"));
       },
       "rooms[1]: must be at least 2 units from rooms[0], for the wall between"},
      {"a room outside the bounds", [](json& a) { a["rooms"][0][0] = {-11, -9}; },
       "rooms[0]: reaches outside the bounds at (-11, -9)"},
      {"bounds turned round", [](json& a) { a["bounds"]["max"] = {-20, 10}; },
       "bounds: max must lie at least 4 units right of and above min"},
      {"a light background", [](json& a) { a["colors"]["background"] = "#FFFFFF"; },
       "colors.background: is too light for the white bots (luminance 1, at most 0.2)"},
      {"a colour that is none", [](json& a) { a["colors"]["wall"] = "grey"; },
       "colors.wall: is neither a colour \"#RRGGBB\" or \"#RRGGBBAA\" nor a name from \"colors\" (\"grey\")"},
      {"no background", [](json& a) { a["colors"].erase("background"); }, "colors.background: is missing"},
      {"an unknown pickup", [](json& a) { a["pickups"][0]["kind"] = "boost"; },
       "pickups[0].kind: must be \"speed\", \"shield\" or \"life\" (got \"boost\")"},
      {"an optional shield",
       [](json& a) {
         // The good arena's pickup is optional already, so the new kind alone makes the clash;
         // setting the flag again keeps the case independent of that.
         a["pickups"][0]["kind"] = "shield";
         a["pickups"][0]["optional"] = true;
       },
       "pickups[0].optional: only speed crystals can be optional"},
      {"a pickup in the wall", [](json& a) { a["pickups"][0]["at"] = {9.5, 0}; }, "pickups[0].at: lies outside every room"},
      {"a parent that is nothing", [](json& a) { a["solids"][0]["parent"] = "Ghost"; },
       "solids[0].parent: names no part of this arena (\"Ghost\")"},
      {"parents in a circle",
       [](json& a) {
         // Block hangs from Ell and Ell from Block; the error is expected at the first of the two.
         a["solids"][0]["parent"] = "Ell";
         a["solids"][1]["parent"] = "Block";
       },
       "solids[0].parent: the parents go round in a circle"},
      {"a name given twice", [](json& a) { a["portals"][0]["name"] = "Block"; },
       "portals[0].name: \"Block\" names another part already"},
      {"a list that is none", [](json& a) { a["solids"] = json::object(); }, "solids: must be a list, not an object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy each time, so one case's damage does not reach the next.
    json arena = GoodArena();
    c.breakIt(arena);
    const ArenaParseResult read = Parse(arena);
    // A single error is enough to withhold the whole arena.
    EXPECT_FALSE(read.arena);
    const std::string expected = "yard.json: " + c.error;
    // One change can upset several checks, so the expected line may stand anywhere in the list.
    EXPECT_NE(std::find(read.errors.begin(), read.errors.end(), expected), read.errors.end())
        << "wanted: " << expected << "\ngot: " << (read.errors.empty() ? "nothing" : read.errors.front());
  }
}

TEST(ArenaFile, TextThatIsNotJsonOrNoObjectOrABadFileName) {
  // Lines and columns count from 1: after the line break and two spaces, the first letter of oops
  // is in column 3. Only the beginning is compared, as the parser's own explanation follows.
  ArenaParseResult read = ParseArena("{\"mapId\": 3,\n  oops}", "yard.json", "yard");
  ASSERT_EQ(read.errors.size(), 1u);
  EXPECT_EQ(read.errors[0].rfind("yard.json: not JSON (line 2, column 3): ", 0), 0u) << read.errors[0];
  // The syntax is fine but the number is too large for a double. The message for this carries no
  // line and column, unlike the one above.
  read = ParseArena(R"({"mapId": 1e999})", "yard.json", "yard");
  EXPECT_EQ(read.errors, (std::vector<std::string>{"yard.json: not JSON: number overflow parsing '1e999'"}));
  // Valid JSON, but its top level is a list.
  read = ParseArena("[1, 2]", "yard.json", "yard");
  EXPECT_EQ(read.errors, (std::vector<std::string>{"yard.json: must be an object, not an array"}));
  // The contents are good here; the capital letter and the space in the name are enough to have it
  // refused, with one error.
  read = Parse(GoodArena(), "Yard 2");
  EXPECT_EQ(read.errors, (std::vector<std::string>{
                             "yard.json: the file name must be 1 to 40 lower-case letters, digits, '-' or '_', then "
                             "\".json\""}));
}

TEST(ArenaFile, AHopelessFileIsToldInAFewLines) {
  json arena = GoodArena();
  // Each unknown key is an error of its own, which makes 60, and nothing else in the arena is
  // wrong.
  for (int i = 0; i < 60; ++i) arena["junk" + std::to_string(i)] = i;
  const ArenaParseResult read = Parse(arena);
  // 25 errors are listed in full and the last line counts the rest: 60 - 25 = 35.
  ASSERT_EQ(read.errors.size(), 26u);
  EXPECT_EQ(read.errors.back(), "yard.json: ... and 35 more");
}

}  // namespace
}  // namespace game::content
