/*
 * Exercises the catalogue of arena files, mostly on a temporary folder and once on the game's own
 * arenas. Files are loaded by LoadFolder or AddFile and read again by Refresh once they have
 * changed; problems are appended to the caller's list while the usable arenas stay available. An
 * arena goes by its file name without the extension, and no two arenas may share a map id. The
 * match test reaches the same catalogue through the registered levels.
 */
#include "game/content/ArenaCatalog.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "engine/Runtime.h"
#include "game/content/Content.h"
#include "game/match/ArenaInfo.h"
#include "game/match/SpeedBonus.h"

namespace game::content {
namespace {

namespace fs = std::filesystem;

// Builds the text of a small valid arena in which only the map id and display name vary. The name
// is pasted in unescaped, so it must hold no quote or backslash. The spawn point at (5, 5) is
// clear of the 2 by 2 block and of the walls at 9.
std::string Arena(int mapId, const std::string& displayName) {
  return R"({"mapId": )" + std::to_string(mapId) + R"(, "displayName": ")" + displayName + R"(",
    "colors": {"background": "#101418", "wall": "#404850"},
    "bounds": {"min": [-10, -10], "max": [10, 10]},
    "rooms": [[[-9, -9], [9, -9], [9, 9], [-9, 9]]],
    "solids": [{"box": [2, 2]}],
    "spawnPoints": [[5, 5]]})";
}

// A folder of its own under the temporary folder, removed afterwards.
struct ArenaFolder {
  // Process id and test name keep the folders of parallel runs apart; anything left under the same
  // name is cleared first.
  ArenaFolder() {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    path = fs::temp_directory_path() /
           ("gravitag-arenas-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ArenaFolder() { fs::remove_all(path); }

  // The stream is a temporary that closes at the end of its statement, so the file is complete on
  // return. No folders are created: a subfolder in the name must exist already.
  fs::path Write(const std::string& file, const std::string& text) {
    const fs::path p = path / file;
    std::ofstream(p, std::ios::trunc) << text;
    return p;
  }
  // Rewrites a file and makes sure its time moves on, as an editor's save
  // would, even on a file system with a coarse clock.
  void Edit(const std::string& file, const std::string& text) {
    const fs::path p = path / file;
    // Taken before the write, as the new time is set relative to it. The file has to exist
    // already; last_write_time throws otherwise.
    const auto before = fs::last_write_time(p);
    Write(file, text);
    fs::last_write_time(p, before + std::chrono::seconds(2));
  }

  fs::path path;
};

TEST(ArenaCatalog, PlaysTheGoodFilesAndReportsTheBrokenOnesAndClashingMapIds) {
  ArenaFolder folder;
  folder.Write("alpha.json", Arena(1, "Alpha"));
  folder.Write("beta.json", "{ not json");
  folder.Write("gamma.json", Arena(1, "Gamma"));
  // Id 0 is valid and puts delta ahead of alpha, against the order of the file names.
  folder.Write("delta.json", Arena(0, "Delta"));
  folder.Write("notes.txt", "not an arena");
  ArenaCatalog catalog;
  std::vector<std::string> errors;
  catalog.LoadFolder(folder.path, errors);
  EXPECT_EQ(catalog.Names(), (std::vector<std::string>{"delta", "alpha"})) << "by map id";
  // notes.txt is passed over without an error. Alpha keeps map id 1 and gamma is turned down, in a
  // message that names both files.
  ASSERT_EQ(errors.size(), 2u);
  // An rfind from position 0 that returns 0 means the line starts with this text; what follows is
  // detail about the parse failure.
  EXPECT_EQ(errors[0].rfind((folder.path / "beta.json").string() + ": not JSON", 0), 0u) << errors[0];
  EXPECT_EQ(errors[1], (folder.path / "gamma.json").string() + ": mapId: 1 belongs to " +
                           (folder.path / "alpha.json").string() + " already; every arena needs a map id of its own");
  EXPECT_EQ(catalog.Find("alpha")->displayName, "Alpha");
  EXPECT_EQ(catalog.Find("gamma"), nullptr);
}

TEST(ArenaCatalog, AFileGivenByPathTakesThePlaceOfTheArenaOfItsName) {
  ArenaFolder folder;
  folder.Write("alpha.json", Arena(1, "Alpha"));
  folder.Write("beta.json", Arena(2, "Beta"));
  ArenaCatalog catalog;
  std::vector<std::string> errors;
  catalog.LoadFolder(folder.path, errors);
  fs::create_directories(folder.path / "draft");
  // Same name and same map id as the loaded alpha. That is no clash, as the draft replaces the
  // very arena that holds the id.
  const fs::path draft = folder.Write("draft/alpha.json", Arena(1, "Alpha, reworked"));
  std::string name;
  EXPECT_TRUE(catalog.AddFile(draft, errors, &name));
  EXPECT_EQ(name, "alpha");
  EXPECT_EQ(catalog.Find("alpha")->displayName, "Alpha, reworked");
  EXPECT_EQ(*catalog.FileOf("alpha"), draft);
  const fs::path clash = folder.Write("draft/omega.json", Arena(2, "Omega"));
  EXPECT_FALSE(catalog.AddFile(clash, errors)) << "map id 2 is beta's";
  EXPECT_EQ(catalog.Names().size(), 2u);
  // Omega's error is the only one: replacing alpha added none.
  EXPECT_EQ(errors.size(), 1u);
}

TEST(ArenaCatalog, AnEditedFileIsReadAgainAndABrokenEditKeepsTheLastGoodArena) {
  ArenaFolder folder;
  folder.Write("alpha.json", Arena(1, "Alpha"));
  ArenaCatalog catalog;
  std::vector<std::string> errors;
  catalog.LoadFolder(folder.path, errors);
  // Starts as true, so the check below proves that Refresh wrote to it.
  bool reloaded = true;
  EXPECT_EQ(catalog.Refresh("alpha", errors, &reloaded)->displayName, "Alpha");
  EXPECT_FALSE(reloaded) << "unchanged: not read again";

  folder.Edit("alpha.json", Arena(1, "Alpha two"));
  EXPECT_EQ(catalog.Refresh("alpha", errors, &reloaded)->displayName, "Alpha two");
  EXPECT_TRUE(reloaded);
  EXPECT_TRUE(errors.empty());

  // Swaps the opening brace for a bracket, which breaks the JSON.
  folder.Edit("alpha.json", Arena(1, "Alpha three").replace(0, 1, "["));
  EXPECT_EQ(catalog.Refresh("alpha", errors, &reloaded)->displayName, "Alpha two");
  EXPECT_FALSE(reloaded);
  // One line for the failed read and one for falling back on the earlier arena.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors.back(), (folder.path / "alpha.json").string() + ": playing the arena as it was read before");
  errors.clear();
  EXPECT_EQ(catalog.Refresh("alpha", errors)->displayName, "Alpha two");
  EXPECT_TRUE(errors.empty()) << "a broken edit is told once, not every match";

  // A deleted file is treated much like a broken one: the last good arena stays in play, and the
  // loss is reported in one line.
  fs::remove(folder.path / "alpha.json");
  EXPECT_EQ(catalog.Refresh("alpha", errors)->displayName, "Alpha two");
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(catalog.Refresh("nowhere", errors), nullptr);
}

TEST(ArenaCatalog, TheNextMatchOfALevelPlaysTheEditedFile) {
  ArenaFolder folder;
  folder.Write("alpha.json", Arena(1, "Alpha"));
  auto catalog = std::make_shared<ArenaCatalog>();
  std::vector<std::string> errors;
  catalog->LoadFolder(folder.path, errors);
  engine::Runtime runtime;
  runtime.log().SetEchoToStderr(false);
  // The captured log is searched at the end of the test; with the echo off, the lines stay out of
  // the test's own output.
  runtime.log().StartCapture();
  RegisterLevels(runtime, catalog);
  ASSERT_TRUE(runtime.LoadSceneNow(LevelSceneName("alpha")));
  runtime.Step(0.02f);
  EXPECT_EQ(runtime.FindFirst<ArenaInfo>()->displayName, "Alpha");

  folder.Edit("alpha.json", Arena(1, "Alpha two"));
  runtime.Step(0.02f);
  EXPECT_EQ(runtime.FindFirst<ArenaInfo>()->displayName, "Alpha") << "the match under way plays on";
  // The edited file is picked up as the match restarts; the edit alone changed nothing in the
  // running scene.
  RestartMatch(runtime);
  runtime.Step(0.02f);
  EXPECT_EQ(runtime.FindFirst<ArenaInfo>()->displayName, "Alpha two");
  // Just one such line: the first load found the file unchanged and did not announce a second
  // read.
  EXPECT_EQ(runtime.log().CountCaptured("arena \"alpha\" changed on disk and was read again"), 1u);
}

TEST(ArenaCatalog, TheGamesArenasAllLoadAndBetweenThemHoldEveryKindOfPickupPortalsAndMovingParts) {
  std::vector<std::string> errors;
  const auto catalog = LoadArenaCatalog(errors);
  EXPECT_EQ(errors, std::vector<std::string>{});
  const std::vector<std::string> names = catalog->Names();
  EXPECT_GE(names.size(), 6u);
  std::set<SpeedBonus::BonusType> kinds;
  // These are gathered over all arenas: a single arena may lack a feature as long as another one
  // has it.
  bool optional = false;
  bool portals = false;
  bool moving = false;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const ArenaData& arena = *catalog->Find(name);
    EXPECT_FALSE(arena.displayName.empty());
    // The arena named box is let off this rule and may have fewer spawn points.
    if (name != "box") {
      EXPECT_GE(arena.spawnPoints.size(), 10u) << "a spawn point for each of ten seats";
    }
    for (const ArenaPickup& p : arena.pickups) {
      kinds.insert(p.kind);
      optional = optional || p.optional;
    }
    portals = portals || !arena.portals.empty();
    for (const auto* parts : {&arena.solids, &arena.markers}) {
      // A part with any component at all counts as moving here.
      for (const ArenaPart& part : *parts) moving = moving || !part.components.empty();
    }
  }
  EXPECT_EQ(kinds.size(), 3u) << "speed crystals, shields and lives";
  EXPECT_TRUE(optional);
  EXPECT_TRUE(portals);
  EXPECT_TRUE(moving);
}

}  // namespace
}  // namespace game::content
